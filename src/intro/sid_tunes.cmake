# The twelve intro tunes, linked into core as sid_tune_01 .. sid_tune_12.
foreach(n 01 02 03 04 05 06 07 08 09 10 11 12)
  quill_embed(TARGET core SYMBOL sid_tune_${n} FILE assets/sid/tune${n}.sid)
endforeach()
