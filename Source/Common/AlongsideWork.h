#pragma once
#include <system_error>
#include <thread>

// Runs `side` on a second thread while `main` runs on the caller's, and returns once both are
// done. When the system cannot start a thread, both run here, one after the other: the work is
// the same either way, only the time differs.
template <typename Side, typename Main>
void RunAlongside(Side side, Main main)
{
    std::thread helper;
    try {
        helper = std::thread(side);
    } catch (const std::system_error&) {
    }
    // Joined even when `main` throws: a thread still joinable at its destruction ends the program.
    struct TJoin {
        std::thread& Thread;
        ~TJoin()
        {
            if (Thread.joinable())
                Thread.join();
        }
    } join{helper};
    if (!helper.joinable())
        side();
    main();
}
