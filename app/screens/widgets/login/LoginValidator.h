#pragma once

#include <QString>

// The checks the e-mail panel runs before it logs in or registers. Only the
// presence of what the current step needs is checked; the form of the e-mail
// is the backend's business.
struct LoginValidator {
    QString email;
    QString password;
    bool termsAccepted = false;
    int step = 0;

    static inline const QString emailMessage = QStringLiteral("Inserisci la tua email");
    static inline const QString passwordMessage = QStringLiteral("Inserisci la tua password");
    static inline const QString termsMessage = QStringLiteral("Accetta i termini d'uso");

    // The message of the first rule that fails; empty when all pass.
    QString firstFailure() const;
    // True, or throws KvError with that message.
    bool validate() const;
};
