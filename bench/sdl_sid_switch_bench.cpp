// A tune switch on the real platform: what selectSidTune costs the main thread while a tune plays.
//
// SDL's audio device as the program uses it (its dummy driver unless SDL_AUDIODRIVER names
// another), each switch made while the previous tune renders on the device's thread.
#include "intro/sid_player.h"
#include "intro/sid_tunes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    constexpr double TargetMs = 5.0;
    initSidTunes();
    initSidPlayer();
    beginSidMachineSetUp();
    awaitSidMachineSetUp();
    selectSidTune(1);
    std::vector<double> costs;
    for (int round = 0; round < 36; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + 17 * (round % 5)));
        const auto t0 = std::chrono::steady_clock::now();
        selectSidTune(round % 12 + 1 == 1 ? 2 : round % 12 + 1);
        costs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    sidPlayer.stop();
    std::sort(costs.begin(), costs.end());
    double mean = 0.0;
    for (double c : costs)
        mean += c;
    mean /= static_cast<double>(costs.size());
    const double worst = costs.back();
    std::printf("SID tune switch on the main thread (SDL audio, %zu switches while playing):\n",
                costs.size());
    std::printf("  mean %.2f ms, median %.2f ms, worst %.2f ms   target < %.0f ms: %s\n", mean,
                costs[costs.size() / 2], worst, TargetMs, worst < TargetMs ? "met" : "MISSED");
    return 0;
}
