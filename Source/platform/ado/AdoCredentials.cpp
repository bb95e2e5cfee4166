/*
 * Holds one process-wide login prompt under a mutex; installing swaps it in and returns the
 * previous one.
 */
#include "platform/ado/AdoCredentials.h"

#include <mutex>

namespace {
std::mutex g_promptMutex;
TAdoCredentialsPrompt g_prompt;
} // namespace

TAdoCredentialsPrompt SetAdoCredentialsPrompt(TAdoCredentialsPrompt prompt)
{
    std::lock_guard lock(g_promptMutex);
    std::swap(g_prompt, prompt);
    return prompt;
}

bool AskAdoCredentials(const TAdoCredentialsRequest& request, TAdoCredentials& answer)
{
    TAdoCredentialsPrompt prompt;
    {
        std::lock_guard lock(g_promptMutex);
        // Copied so the prompt runs unlocked; a prompt that calls SetAdoCredentialsPrompt would
        // otherwise deadlock.
        prompt = g_prompt;
    }
    return prompt && prompt(request, answer);
}
