#pragma once

#include "services/models/AppSetupModel.h"

#include <QString>
#include <QStringList>

// Process-wide flags read by several parts of the application.
class ConstantsKv {
public:
    // Always set by the entry point; every crash-report and analytics call is
    // made only while it is set.
    static inline bool crashReportingEnabled = false;
    // Set at launch until the start sequence ends.
    static inline bool isFirstStart = true;
    static inline bool userIsLogged = false;
    // The update offer was checked in this launch (cleared again after a
    // mandatory offer, so that every home screen offers it).
    static inline bool updateChecked = false;
    // Confirmations of the main menu's offline message in this run.
    static inline int offlineRetryCount = 0;
    // Set once the application token has been renewed in this run.
    static inline bool tokenRefreshed = false;

    // What the external login's wait screen last received for Google (an
    // authorisation code) and for Apple (the user's identifier); empty when
    // nothing arrived. Cleared when an attempt starts and by "Annulla".
    static inline QString googleLoginResult;
    static inline QString appleLoginResult;

    // Documents root of the working folders with a trailing "/"; empty
    // until the root is created, cleared when the start-up deletes it.
    static inline QString PathDocumentsStorage;

    // The remote app settings of this run: the default record until the start
    // sequence, the update check or the account screen replaces it.
    static inline AppSetupModel APPSetupModel{};

    // The font families offered for texts; the first is also the fallback.
    static inline const QStringList fontFamily = {
        QStringLiteral("Open Sans"),      QStringLiteral("Lora"),          QStringLiteral("Amatic SC"),
        QStringLiteral("Handlee"),        QStringLiteral("Satisfy"),       QStringLiteral("Kaushan Script"),
        QStringLiteral("Dancing Script"), QStringLiteral("Lobster"),       QStringLiteral("Tangerine"),
        QStringLiteral("Indie Flower"),   QStringLiteral("Black Ops One"), QStringLiteral("Bebas Neue"),
        QStringLiteral("Cinzel"),         QStringLiteral("DM Mono")};

    static void resetForTests()
    {
        PathDocumentsStorage.clear();
        crashReportingEnabled = true;
        isFirstStart = true;
        userIsLogged = false;
        tokenRefreshed = false;
        updateChecked = false;
        offlineRetryCount = 0;
        APPSetupModel = AppSetupModel{};
        googleLoginResult.clear();
        appleLoginResult.clear();
    }
};
