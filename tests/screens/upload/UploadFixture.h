#pragma once

// A fake lab, a navigator window, a logged-in customer and a stored cart of
// real photo files for the tests of the upload and its screen.

#include "composer/ComposerPreviews.h"
#include "composer/KvLineCopies.h"
#include "config/ConstantsKv.h"
#include "screens/widgets/preorder/CartFixtures.h"
#include "screens/widgets/preorder/KvCartService.h"
#include "screens/widgets/upload/KvUploadRun.h"
#include "support/KvImageFixtures.h"
#include "support/ScreenFixture.h"
#include "utils/KvChanges.h"
#include "utils/KvFilter.h"
#include "utils/KvIds.h"
#include "utils/StaticClass.h"

#include <QDir>
#include <QImageReader>

class UploadFixture : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        storeAccessToken();
        storeCustomer();
        ConstantsKv::userIsLogged = true;
    }

    void TearDown() override
    {
        KvCartService::resetForTests();
        ScreenTest::TearDown();
    }

    // A JPEG of its own content under the documents folder, and its photo.
    KvPhotoPtr photoFile(const QString &name, int width = 600, int height = 400, int shade = 0)
    {
        const QString path = docs.filePath(name);
        QImage image = kvfixtures::twoTone(width, height);
        image.setPixel(shade % width, 0, qRgb(shade % 256, 7, 9));
        EXPECT_TRUE(image.save(path, "jpeg", 95));
        auto p =
            std::make_shared<KvPhoto>(name.section(QLatin1Char('.'), 0, 0), path, width, height, path, width, height);
        return p;
    }

    static ModelItemPreOrderPtr printsLine(const QString &id, std::vector<KvPhotoPtr> photos)
    {
        auto l = cartfx::line(id, 2011, 1);
        // 100 x 150 mm at 50 dpi: 196 x 295 pixels.
        l->product_variation.pageWidth = 100;
        l->product_variation.pageHeight = 150;
        l->product_variation.pixResize = 60000;
        for (auto &p : photos)
            l->kv_photos->push_back(p);
        return l;
    }

    // A book as the editor hands it over: its photos, then its own preview
    // archive (one page), in its project's preview folder.
    ModelItemPreOrderPtr bookLine(const QString &id, std::vector<KvPhotoPtr> photos)
    {
        const QString folder = QStringLiteral("folder") + id;
        auto l = cartfx::withProject(cartfx::line(id, 1011, 3), folder);
        for (auto &p : photos)
            l->kv_photos->push_back(p);
        const QString root = runTask(AppLocalStorage::createFolderRoot());
        const QString previews = composerpreviews::previewFolder(root, folder);
        QDir().mkpath(previews);
        QImage page(40, 30, QImage::Format_RGB32);
        page.fill(QColor(qHash(id) % 256, 90, 40));
        EXPECT_TRUE(page.save(previews + QStringLiteral("pag_0000_a.png")));
        const QString archive = KvLineCopies::make(root, folder, id);
        EXPECT_FALSE(archive.isEmpty());
        l->kv_photos->push_back(std::make_shared<KvPhoto>(QString(), archive, 0, 0, QString(), 0, 0));
        return l;
    }

    // Stores the cart and hands back the flattened copies the cart screen
    // would give the upload screen.
    std::vector<ModelItemPreOrderPtr> storeAndFlatten(const KvCartRules::Cart &lines)
    {
        Json array = Json::array();
        for (const auto &l : lines)
            array.push_back(l->toJson());
        runTask(AppLocalStorage::setLocalData(AppLocalStorage::keys.listModelItemPreOrder, array));
        runTask(KvCartService::instance().reload());
        KvCartRules::Cart copies;
        for (const auto &l : KvCartService::instance().lines())
            copies.push_back(KvCartRules::copyOf(*l));
        return runTask(StaticClass::exportChildsOfParent(copies));
    }

    // The cart as the next run reads it: the store with the upload's results
    // that still wait in the journal.
    KvCartRules::Cart storedCart() { return runTask(KvCartService::readStored()).lines; }

    // Uploads that carried a file, by the file's MD5.
    std::vector<const FakeLab::Part *> fileParts(const std::vector<FakeLab::Request> &requests)
    {
        std::vector<const FakeLab::Part *> out;
        for (const auto &r : requests)
            if (const FakeLab::Part *f = r.part("file"); f && f->isFile)
                out.push_back(f);
        return out;
    }
    std::vector<FakeLab::Request> uploadsWithFile()
    {
        std::vector<FakeLab::Request> out;
        for (auto &r : lab->requestsTo("uploads"))
            if (const FakeLab::Part *f = r.part("file"); f && f->isFile)
                out.push_back(r);
        return out;
    }
    size_t md5Checks() { return lab->requestsTo("uploads").size() - uploadsWithFile().size(); }

    QStringList temporaryFiles() { return QDir(KvFilter::temporaryFolder()).entryList(QDir::Files); }

    static QString md5(const QString &path) { return KvIds::md5OfFile(path).value_or(QString()); }
};
