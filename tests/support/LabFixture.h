#pragma once

// A fake lab on 127.0.0.1 and fresh process-wide state for each test: empty
// documents folder, fake platform services, settings pointing at the lab.

#include "FakeLab.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatformFakes.h"
#include "services/RestEndpoint.h"
#include "support/KvTestReset.h"
#include "support/KvTestUtil.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvAsync.h"
#include "utils/KvDataLog.h"
#include "utils/NetworkCallUtils.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class LabTest : public ::testing::Test {
protected:
    static inline const QString kAccessToken = QStringLiteral("at-test-0123456789");
    static inline const QString kUserToken = QStringLiteral("ut-test-0123456789");

    QTemporaryDir docs;
    std::unique_ptr<FakeLab> lab;
    FakeCredentialStore *credentials = nullptr;
    FakeReachability *reachability = nullptr;
    FakeCrashReporter *crash = nullptr;
    FakeAnalytics *analytics = nullptr;

    // The lab checks tokens as the real backend does; a test about something
    // else may turn the check off, and says why.
    virtual FakeLab::Options labOptions() { return {}; }

    void SetUp() override
    {
        kvResetForTests(docs.path());
        auto c = std::make_unique<FakeCredentialStore>();
        credentials = c.get();
        KvPlatform::install(std::move(c));
        auto r = std::make_unique<FakeReachability>();
        reachability = r.get();
        KvPlatform::install(std::move(r));
        auto cr = std::make_unique<FakeCrashReporter>();
        crash = cr.get();
        KvPlatform::install(std::move(cr));
        auto a = std::make_unique<FakeAnalytics>();
        analytics = a.get();
        KvPlatform::install(std::move(a));

        startLab();
    }

    // A new lab (in place of one a test stopped), the settings pointing at it,
    // and the fixture's two tokens issued by it.
    void startLab()
    {
        lab = std::make_unique<FakeLab>(labOptions());
        ASSERT_TRUE(lab->start());
        KvSettings s = KvSettings::current();
        s.backendRoot = QString::fromStdString(lab->baseUrl());
        s.imageHost = s.backendRoot;
        s.webSiteHost = s.backendRoot;
        s.clientId = QStringLiteral("0test000-0000-4000-8000-000000000001");
        s.clientSecret = QStringLiteral("0test0000-0000-4000-8000000000000002");
        KvSettings::setCurrent(s);
        RestEndpoint::resetForTests();
        lab->issueAccessToken(kAccessToken.toStdString());
        lab->issueUserToken(kUserToken.toStdString());
    }

    void TearDown() override
    {
        // Log records that tests started without waiting get a moment to reach
        // this lab. Nothing is checked after it and no event marks their
        // end, so this is a grace period, not a wait for a result.
        QTest::qWait(20);
        NetworkCallUtils::closeConnections();
        lab.reset();
        kvResetForTests();
    }

    void storeAccessToken(const QString &token = kAccessToken)
    {
        runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.accessToken, Json(token.toStdString())));
    }

    void storeCustomer(const Json &tokenUser = Json(kUserToken.toStdString()), qint64 id = 77)
    {
        Json customer = Json::object();
        customer["name"] = "Mario";
        customer["email"] = "mario@example.test";
        customer["mailing_list"] = 1;
        customer["access_token"] = "";
        customer["id"] = id;
        customer["token_user"] = tokenUser;
        customer["friend_pass"] = "";
        customer["login_type"] = 0;
        runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.customer, customer));
    }

    // The raw body of the only request to `endpoint` so far.
    std::string bodyOf(const std::string &endpoint)
    {
        const auto requests = lab->requestsTo(endpoint);
        EXPECT_EQ(requests.size(), 1u) << endpoint;
        return requests.empty() ? std::string() : requests.back().body;
    }

    // Waits until `count` requests reached `endpoint`.
    bool waitForRequests(const std::string &endpoint, size_t count)
    {
        return QTest::qWaitFor([&] { return lab->requestsTo(endpoint).size() >= count; }, kvWaitLimitMs);
    }

    // The remote log records with `code` that reached the lab, in arrival
    // order. Records are started without waiting, so others may come first.
    std::vector<Json> logRecords(qint64 code) const
    {
        std::vector<Json> out;
        for (const auto &r : lab->requestsTo("send_data_log")) {
            Json body = r.json();
            if (body.value("code", Json()) == code)
                out.push_back(std::move(body));
        }
        return out;
    }
    // Waits until `count` log records with `code` arrived.
    bool waitForLogRecords(qint64 code, size_t count = 1)
    {
        return QTest::qWaitFor([&] { return logRecords(code).size() >= count; }, kvWaitLimitMs);
    }

    QString storeFileText()
    {
        QFile f(docs.filePath(AppLocalStorage::storage));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
};
