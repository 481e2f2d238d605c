#pragma once

#include <QMap>
#include <QString>

// The checks of the profile form before it is saved: the fields a delivery
// needs must hold something. Values are checked as given (the form trims
// them first).
struct ProfileValidator {
    // Keys "name", "address", "civic", "city", "province", "zip_code".
    QMap<QString, QString> fields;

    static inline const QString nameMessage = QStringLiteral("Inserisci il tuo cognome e nome");
    static inline const QString addressMessage = QStringLiteral("Inserisci l'indirizzo di dove abiti");
    static inline const QString civicMessage = QStringLiteral("Inserisci il tuo civico");
    static inline const QString cityMessage = QStringLiteral("Inserisci la città dove abiti");
    static inline const QString provinceMessage = QStringLiteral("Inserisci la provincia della tua città");
    static inline const QString zipMessage = QStringLiteral("Inserisci il cap della tua città");

    // The message of the first rule that fails; empty when all pass.
    QString firstFailure() const;
    // True, or throws KvError with that message.
    bool validate() const;
};
