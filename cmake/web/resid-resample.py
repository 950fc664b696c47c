#!/usr/bin/python3
"""Makes sidplay-libs' reSID builder sample the SID through reSID's resampling filter instead of
reading its output once per sample (which aliases everything above half the sample rate back into
the audible band).

The builder clocks the chip to each register access and to each sample the player asks for. Here
every one of those advances goes through reSID's sampling clock (SAMPLE_RESAMPLE_INTERPOLATE at the
PAL clock), whose samples wait in a short queue; the player's output call takes the oldest. Both
sides make 44,100 samples per PAL second, so the queue stays at a sample or two.

Usage: resid-resample.py SIDPLAY_LIBS_SOURCE_DIR   (changes the tree in place, once)"""
import os
import sys

tree = sys.argv[1]
src = os.path.join(tree, "builders", "resid-builder", "src")
emu_h = os.path.join(src, "resid-emu.h")
emu_cpp = os.path.join(src, "resid.cpp")

h = open(emu_h).read()
if "m_fifoCount" in h:
    sys.exit(0)
h = h.replace("""    uint_least8_t m_optimisation;
""", """    uint_least8_t m_optimisation;
    short         m_fifo[16];  // samples made by the sampling clock, oldest first
    int           m_fifoCount;
    int_least32_t m_last;      // the sample the player took last
    void          advance (event_clock_t cycles);
""", 1)
open(emu_h, "w").write(h)

c = open(emu_cpp).read()
clock_block = """    if (m_optimisation)
    {
        if (cycles)
            m_sid.clock (cycles);
    }
    else
    {
        while(cycles--)
            m_sid.clock ();
         
    }
"""
if c.count(clock_block) != 3:
    sys.exit("resid-resample.py: the builder's clocking is not as expected")
c = c.replace(clock_block, "    advance (cycles);\n")
c = c.replace(" m_optimisation(0)\n{", " m_optimisation(0),\n m_fifoCount(0),\n m_last(0)\n{", 1)
c = c.replace("""    return m_sid.output (bits) * m_gain / 100;""", """    if (m_fifoCount > 0)
    {   // The oldest sample; a queue grown past two (it should not) drops its oldest.
        int take = m_fifoCount > 2 ? m_fifoCount - 2 : 0;
        m_last = m_fifo[take];
        m_fifoCount -= take + 1;
        memmove (m_fifo, m_fifo + take + 1, m_fifoCount * sizeof (short));
    }
    return m_last * (1 << bits) / 65536 * m_gain / 100;""", 1)
c = c.replace("""void ReSID::sampling (uint_least32_t freq)
{
    m_sid.set_sampling_parameters (1000000, RESID::SAMPLE_FAST, freq);
}""", """void ReSID::advance (event_clock_t cycles)
{
    RESID::cycle_count delta = (RESID::cycle_count) cycles;
    while (delta > 0)
    {
        short buf[16];
        int made = m_sid.clock (delta, buf, 16);
        for (int i = 0; i < made; i++)
        {
            if (m_fifoCount == 16)
            {
                memmove (m_fifo, m_fifo + 1, 15 * sizeof (short));
                m_fifoCount--;
            }
            m_fifo[m_fifoCount++] = buf[i];
        }
    }
}

void ReSID::sampling (uint_least32_t freq)
{
    // The PAL machine's clock: the player asks for freq samples per second of it.
    m_sid.set_sampling_parameters (985248.0, RESID::SAMPLE_RESAMPLE_INTERPOLATE, freq);
    m_fifoCount = 0;
}""", 1)
c = c.replace("""    m_accessClk = 0;
    m_sid.reset ();""", """    m_accessClk = 0;
    m_fifoCount = 0;
    m_last      = 0;
    m_sid.reset ();""", 1)
if "advance (event_clock_t cycles)\n{" not in c or "m_fifoCount = 0;\n    m_last" not in c:
    sys.exit("resid-resample.py: the builder is not as expected")
if "#include <string.h>" not in c and "#include <cstring>" not in c:
    c = '#include <string.h>\n' + c
open(emu_cpp, "w").write(c)
