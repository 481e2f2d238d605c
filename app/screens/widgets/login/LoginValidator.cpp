/*
 * Picks the checks by step number and returns the first missing item's message, which validate()
 * throws as a KvError.
 */
#include "screens/widgets/login/LoginValidator.h"

#include "utils/KvError.h"

QString LoginValidator::firstFailure() const
{
    switch (step) {
    case 1:
        return email.isEmpty() ? emailMessage : QString();
    case 2:
        return password.isEmpty() ? passwordMessage : QString();
    // The password comes before the terms, so with both missing only passwordMessage is returned.
    case 3:
        if (password.isEmpty())
            return passwordMessage;
        return termsAccepted ? QString() : termsMessage;
    default:
        return {};
    }
}

bool LoginValidator::validate() const
{
    const QString failure = firstFailure();
    if (!failure.isEmpty())
        throw KvError(failure);
    return true;
}
