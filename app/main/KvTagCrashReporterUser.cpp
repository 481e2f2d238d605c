#include "main/KvAppMain.h"

#include "utils/AppLocalStorage.h"

QCoro::Task<> kvTagCrashReporterUser()
{
    // Both services learn who the stored customer is before the first screen.
    co_await AppLocalStorage::setUserID_AccessToken_InCrashLytics();
}
