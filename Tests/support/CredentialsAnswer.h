#pragma once
// Keeps an answer to the connections' credentials prompt installed for one test, and counts
// how often it was asked.
#include "platform/ado/AdoCredentials.h"

#include <functional>

class CredentialsAnswer {
public:
    explicit CredentialsAnswer(std::function<bool(TAdoCredentials&)> answer)
    {
        m_previous = SetAdoCredentialsPrompt([this, answer](const TAdoCredentialsRequest& request, TAdoCredentials& credentials) {
            ++asked;
            lastRequest = request;
            return answer(credentials);
        });
    }
    ~CredentialsAnswer() { SetAdoCredentialsPrompt(m_previous); }
    CredentialsAnswer(const CredentialsAnswer&) = delete;
    CredentialsAnswer& operator=(const CredentialsAnswer&) = delete;

    int asked = 0;
    TAdoCredentialsRequest lastRequest;

private:
    TAdoCredentialsPrompt m_previous;
};
