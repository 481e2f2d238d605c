#include "main/KvAppMain.h"

QCoro::Task<> kvTagCrashReporterUser()
{
    co_return;
}
