/*
 * Gives the composer tests a fresh start and the pieces they work with: a temporary documents
 * folder, a record of log calls, and builders for projects, pages and photo elements. Project
 * lists go to disk through storeRaw and come back through storedList. Both handle the file itself,
 * so a test can see what was really written. Pages and photo elements are only built here; a test
 * puts them into the composer's static lists itself.
 */
#pragma once

#include "composer/DragDropComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "config/ConstantsKv.h"
#include "config/KvSettings.h"
#include "platform/KvPlatform.h"
#include "support/KvTestReset.h"
#include "support/KvTestUtil.h"
#include "utils/AppLocalStorage.h"
#include "utils/KvDataLog.h"
#include "utils/KvError.h"
#include "utils/KvFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A documents folder of its own, the editor state at rest, and the remote log
// records the test caused.
class ComposerFixture : public ::testing::Test {
protected:
    QTemporaryDir docs;
    std::vector<std::pair<qint64, QString>> logs;

    // A derived fixture that overrides this has to call it first. The sink captures this, so it
    // may be called only while the fixture object lives.
    void SetUp() override
    {
        kvResetForTests(docs.path());
        KvDataLog::setSinkForTests(
            [this](qint64 code, const QString &message, const QString &) { logs.emplace_back(code, message); });
    }
    // A file with its folders, for projects that reference files on disk.
    static void writeFile(const QString &path, const QByteArray &data = "x")
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    void TearDown() override { kvResetForTests(); }

    // A save of the editor's lists under a name and folder, everything else empty.
    static StaticFunctionComposer::SaveProjectArgs saveArgs(bool undo, const QString &name, const QString &folder)
    {
        StaticFunctionComposer::SaveProjectArgs args;
        args.undo = undo;
        args.projectName = name;
        args.folderName = folder;
        return args;
    }

    QList<qint64> logCodes() const
    {
        QList<qint64> out;
        for (const auto &l : logs)
            out << l.first;
        return out;
    }

    // Without a name the folder doubles as the project name.
    static Json project(const QString &folder, const QString &date, const QString &name = QString())
    {
        Json p = Json::object();
        p["kvFolderProject"] = folder.toStdString();
        p["projectName"] = (name.isEmpty() ? folder : name).toStdString();
        p["dataProject"] = date.toStdString();
        p["product"] = Json::object();
        return p;
    }

    void storeRaw(const Json &value)
    {
        Json store = Json::object();
        store["project_list"] = value;
        QFile f(docs.filePath("kelvora_project_list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kvjson::dumpBytes(store));
        // The file is written past the store, so it is closed first, which flushes it, and only
        // then is the store reset.
        f.close();
        KvKeyValueStore::resetForTests();
    }

    void storeProjects(const std::vector<ProjectComposerModel> &projects)
    {
        Json list = Json::array();
        for (const auto &p : projects)
            list.push_back(p.toJson());
        storeRaw(list);
    }

    Json storedList()
    {
        QFile f(docs.filePath("kelvora_project_list"));
        // A file that cannot be opened gives a null value, which differs from an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return Json();
        return kvjson::parse(f.readAll())["project_list"];
    }

    static QStringList folders(const std::vector<ProjectComposerModel> &projects)
    {
        QStringList out;
        for (const auto &p : projects)
            out << p.kvFolderProject;
        return out;
    }

    static ComposerPagePtr page(qint64 index, qint64 type = 1, const QString &label = QString())
    {
        auto p = std::make_shared<ComposerPageModel>();
        p->index = index;
        p->page_type = type;
        p->page_info_desc = label;
        p->optional = 0;
        return p;
    }

    // The paths are built from photoGuid and no file is created there. Elements made with the
    // default id all refer to the same photo, "p1", while GuIdInComposer tells them apart. The
    // thumbnail is 300 x 200, a ratio of 1.5.
    static KvPhotoComposerPtr photoElement(qint64 pageIndex, const QString &id, const QString &photoGuid = "p1")
    {
        KvPhoto photo;
        photo.Photo_Guid = photoGuid;
        photo.FullPath_ORIG = "/x/" + photoGuid + ".jpg";
        photo.FullPath_TMB = "/x/" + photoGuid + "_tmb.jpg";
        photo.WidthPhoto_TMB = 300;
        photo.HeightPhoto_TMB = 200;
        auto e = std::make_shared<KvPhotoComposer>(photo);
        e->indexPageContained = pageIndex;
        e->GuIdInComposer = id;
        return e;
    }
};
