/*
 * Runs a reference undo history and the real one side by side on the same working document. The
 * fixture fills the static lists of DragDropComposer, a test edits them in place, and the
 * fixture's request() hands the result first to PlainHistory and then to SaveProject. Whether the
 * real history pushed is read from its size and md5, and the snapshots of both are then compared
 * as JSON text. Both must see every request, since each decision depends on the snapshots, index
 * and md5 left by the one before. The second test checks that stored snapshots don't follow later
 * edits, yet share the elements that stayed the same.
 */
#include "ComposerTestUtil.h"

#include "composer/models/LayoutOfPage.h"
#include "utils/KvIds.h"

// The undo history decides "nothing changed" from digests it keeps between
// requests. These tests hold it against the plain decision: the whole project
// written as JSON and hashed, read back, its selection marks cleared and its
// lists compared by their JSON texts with the newest snapshot, at every
// request, over a sequence of edits of every kind.
namespace {

// Each snapshot is rebuilt from JSON, so it shares no object with the working document and later
// in-place edits can't reach it.
class PlainHistory {
public:
    std::vector<ProjectComposerModel> list;
    // Position of the current snapshot. It stays 0 while the list is empty, so an empty history is
    // told by the list and not by the index.
    qint64 index = 0;
    // Hash of the project at the last push that went through the comparison. Without a value it
    // differs from any hash, so the first request goes on to build a snapshot.
    std::optional<QString> md5;

    static std::string textOf(const Json &json) { return kvjson::dumpCompact(json); }

    template <class List> static std::string listText(const List &items)
    {
        // The array keeps the order of the list, so two elements that change places give a
        // different text although their contents are the same.
        Json out = Json::array();
        for (const auto &item : items)
            out.push_back(item->toJson());
        return textOf(out);
    }

    // Only these four lists count as a change. The tray, the names and the date lie outside, so an
    // edit there may change the hash but still pushes nothing.
    static std::vector<std::string> listsOf(const ProjectComposerModel &p)
    {
        return {listText(*p.listPagesComposer), listText(*p.listPhotoComposerInPage),
                listText(*p.listKvClipartComposerInPage), listText(*p.listTextComposerInPage)};
    }

    void request(const ProjectComposerModel &project)
    {
        // The redo tail is cut before anything is compared, so it goes even when nothing is
        // pushed. With 13 snapshots and index 11, 11 < 12 holds and 12 remain. The cast comes
        // before the subtraction because an unsigned size of 0 minus 1 would wrap round.
        if (index < qint64(list.size()) - 1)
            list.resize(size_t(index + 1));
        const Json json = project.toJson();
        // The hash is taken with the selection marks still in place. A new selection therefore
        // gets past this test and is only found equal by the list comparison below.
        const QString hash = KvIds::md5Hex(kvjson::dumpBytes(json));
        if (md5 != hash) {
            // The marks are cleared on this copy, so the user's selection in the working lists is
            // left alone.
            ProjectComposerModel snapshot = ProjectComposerModel::fromJson(json);
            for (auto &e : *snapshot.listPhotoComposerInPage)
                e->isSelected = e->isMultiSelected = 0;
            for (auto &e : *snapshot.listTextComposerInPage)
                e->isSelected = e->isMultiSelected = 0;
            for (auto &e : *snapshot.listKvClipartComposerInPage)
                e->isSelected = e->isMultiSelected = 0;
            if (snapshot.listPagesComposer->empty())
                return;
            // After the cut the last snapshot is the current one. Returning here leaves md5 as it
            // was, so the same state is compared in full again at the next request.
            if (!list.empty() && listsOf(snapshot) == listsOf(list.back()))
                return;
            md5 = hash;
            list.push_back(std::move(snapshot));
            // The oldest snapshot goes first: a 21st push leaves 20, and the index becomes 19.
            if (list.size() > 20)
                list.erase(list.begin());
            index = qint64(list.size()) - 1;
        } else if (list.empty()) {
            // Reached when the history was emptied but md5 still matches. This snapshot is stored
            // as read, without clearing its marks.
            list.push_back(ProjectComposerModel::fromJson(json));
            index = 0;
        }
    }
};

class UndoDecisionTest : public ComposerFixture {
public: // the table's edits reach the fixture
    KvPhotoListPtr tray = std::make_shared<KvPhotoList>();
    PlainHistory plain;

    void SetUp() override
    {
        ComposerFixture::SetUp();
        DragDropComposer::KvFullVersion = "Realese: 1 - Versione 1.1.15";
        auto cut = std::make_shared<MarginCut>(QString("WHITE"), 5900, 2900, 1, 150, 40);
        for (int i = 0; i < 3; ++i) {
            auto p = page(i, i == 0 ? 0 : 1, i == 0 ? "Cover" : "");
            p->width = 6000;
            p->height = 3000;
            p->margin_cut = cut; // one cut shared by the pages, as the design gives it
            p->elements = std::make_shared<LayoutOfPage>();
            p->elements->photos = std::make_shared<ElmentDimensionList>();
            auto box = std::make_shared<ElmentDimension>();
            box->left = 100;
            box->top = 100;
            box->width = 2000;
            box->height = 1500;
            box->GuIdInComposer = QString("box%1").arg(i);
            p->elements->photos->push_back(box);
            DragDropComposer::listPagesComposer->push_back(p);
            // The full list gets a page object of its own, so a label changed there doesn't show
            // on the page in use.
            DragDropComposer::listFullPagesComposer->push_back(std::make_shared<ComposerPageModel>(p->clone()));
            auto e = photoElement(i, QString("ph%1").arg(i), QString("g%1").arg(i));
            // Gives 0, 10.5 and 21. The 0 of the first element is what the minus zero step later
            // turns into -0.0.
            e->left = 10.5 * i;
            e->top = 20.25;
            DragDropComposer::listPhotoComposerInPage->push_back(e);
            auto t = std::make_shared<KvTextComposer>(QString("Didascalia %1").arg(i));
            t->indexPageContained = i;
            t->GuIdInComposer = QString("tx%1").arg(i);
            DragDropComposer::listTextComposerInPage->push_back(t);
            // The tray holds copies, so changing a photo there leaves the one inside the element
            // as it was.
            tray->push_back(std::make_shared<KvPhoto>(e->kvPhoto));
        }
        ItemsDetailDesign item;
        item.id = 7;
        item.image_url = "https://img.example/7.png";
        auto design = std::make_shared<KvClipartComposer>(item);
        design->GuIdInComposer = "cl0";
        design->width = design->height = 90.0;
        DragDropComposer::listKvClipartComposerInPage->push_back(design);
    }

    // What SaveProject builds from the editor's lists in undo mode.
    ProjectComposerModel built()
    {
        ProjectComposerModel p;
        p.kvFullVersion = DragDropComposer::KvFullVersion;
        p.projectName = "P";
        p.kvFolderProject = "F";
        p.kvPhotoList = tray;
        p.dataProject = StaticFunctionComposer::todayPadded();
        p.isCompleted = runTask(StaticFunctionComposer::checkProjectIsCompleted()).isEmpty() ? 1 : 0;
        p.orderedCount = 0;
        DragDropComposer::workingListsInto(p);
        return p;
    }

    // One request on both histories; true when the real one pushed.
    bool request()
    {
        // Both histories must judge the same state, so nothing may edit the lists between this
        // call and SaveProject.
        plain.request(built());
        // What stays of the history once the redo tail is cut.
        const size_t kept =
            std::min(DragDropComposer::listUndoRedo.size(), size_t(DragDropComposer::indexUndoRedo + 1));
        const auto md5Before = DragDropComposer::md5UndoRedo;
        auto args = saveArgs(true, "P", "F");
        args.photos = tray;
        runTask(StaticFunctionComposer::SaveProject(std::move(args)));
        // Neither sign is enough alone. A push into a full history that drops its oldest snapshot
        // leaves the size as it was, while a push into an emptied history can leave md5 as it was.
        return DragDropComposer::listUndoRedo.size() != kept || DragDropComposer::md5UndoRedo != md5Before;
    }

    // Both histories hold the same snapshots, to the letter, at the same index.
    void expectSameHistory(const char *step)
    {
        const auto &real = DragDropComposer::listUndoRedo;
        // The loop below indexes both lists with one counter, so a difference in size has to end
        // the check here. It ends only this helper; the calling test goes on.
        ASSERT_EQ(real.size(), plain.list.size()) << step;
        EXPECT_EQ(DragDropComposer::indexUndoRedo, plain.index) << step;
        for (size_t i = 0; i < real.size(); ++i) {
            EXPECT_EQ(PlainHistory::textOf(real[i].toJson()), PlainHistory::textOf(plain.list[i].toJson()))
                << step << ", snapshot " << i;
        }
    }

    KvPhotoComposerPtr photo(size_t i) { return DragDropComposer::listPhotoComposerInPage->at(i); }
    KvTextComposerPtr text(size_t i) { return DragDropComposer::listTextComposerInPage->at(i); }
    ComposerPagePtr pageInUse(size_t i) { return DragDropComposer::listPagesComposer->at(i); }
};

TEST_F(UndoDecisionTest, EveryKindOfEditDecidesAsTheWholeTextDoes)
{
    struct Step {
        const char *what;
        std::function<void(UndoDecisionTest &)> edit;
        bool pushes;
    };
    // The steps build on one another, so their order matters: the edit of the selected element
    // needs the selection made just before it. Minus zero equals zero in C++ but is written
    // differently in JSON, so it counts as a change.
    const std::vector<Step> steps = {
        {"first request", [](auto &) {}, true},
        {"nothing changed", [](auto &) {}, false},
        {"an element moved", [](auto &t) { t.photo(1)->left += 1.0; }, true},
        {"a real set again to the same value", [](auto &t) { t.photo(1)->left = t.photo(1)->left * 1.0; }, false},
        {"a real that turns into minus zero", [](auto &t) { t.photo(0)->left = -0.0; }, true},
        {"a page's label", [](auto &t) { t.pageInUse(2)->page_info_desc = "Retro"; }, true},
        {"a layout box moved in place", [](auto &t) { *t.pageInUse(1)->elements->photos->at(0)->left += 5; }, true},
        {"the shared margin cut changed in place", [](auto &t) { t.pageInUse(0)->margin_cut->margin_width += 1; },
         true},
        {"a text's content", [](auto &t) { t.text(2)->text = "Estate al mare"; }, true},
        {"a text's style changed in place", [](auto &t) { t.text(0)->textProperties->font_color = "FF112233"; }, true},
        {"a design's picture",
         [](auto &) {
             DragDropComposer::listKvClipartComposerInPage->at(0)->itemsDetailDesign.image_url =
                 "https://img.example/8.png";
         },
         true},
        {"a photo in the tray", [](auto &t) { t.tray->at(0)->n_copy += 2; }, false},
        {"a photo added to the tray",
         [](auto &t) { t.tray->push_back(std::make_shared<KvPhoto>(t.photo(2)->kvPhoto)); }, false},
        {"the selection alone", [](auto &t) { t.photo(2)->isSelected = 1; }, false},
        {"an edit of the selected element", [](auto &t) { t.photo(2)->angle = 0.25; }, true},
        {"the selection moves on",
         [](auto &t) {
             t.photo(2)->isSelected = 0;
             t.text(1)->isSelected = 1;
         },
         false},
        {"an element replaced by an equal copy",
         [](auto &t) {
             (*DragDropComposer::listPhotoComposerInPage)[0] = std::make_shared<KvPhotoComposer>(*t.photo(0));
         },
         false},
        {"two elements change places",
         [](auto &) {
             auto &list = *DragDropComposer::listPhotoComposerInPage;
             std::swap(list[0], list[1]);
         },
         true},
        {"a page only in the full page list",
         [](auto &) { DragDropComposer::listFullPagesComposer->at(1)->page_info_desc = "Solo qui"; }, false},
        {"an element removed", [](auto &) { DragDropComposer::listPhotoComposerInPage->pop_back(); }, true},
        {"a photo element's filter",
         [](auto &t) {
             t.photo(0)->filterModel = FilterModel{"Seppia", "sepia", std::nullopt};
         },
         true},
    };
    for (const Step &step : steps) {
        step.edit(*this);
        EXPECT_EQ(request(), step.pushes) << step.what;
        expectSameHistory(step.what);
    }

    // Undo, then a request without an edit: the redo tail goes, nothing is pushed.
    ASSERT_TRUE(StaticFunctionComposer::moveUndoRedo(-1));
    // The 13 pushing steps leave the index at 12, so this makes it 11. The next request cuts the
    // list to 12 snapshots, and the edit after it brings back 13.
    plain.index -= 1;
    EXPECT_FALSE(request());
    expectSameHistory("undo, then nothing");
    photo(0)->width += 3;
    EXPECT_TRUE(request());
    expectSameHistory("undo, then an edit");

    // An emptied history takes the same state again, marks as they are.
    DragDropComposer::clearListUndoRedo();
    // plain.md5 is kept, so the next request finds the same hash with an empty list and takes the
    // branch that stores the state as it is.
    plain.list.clear();
    plain.index = 0;
    EXPECT_TRUE(request());
    expectSameHistory("history emptied");

    // Without pages in use nothing is pushed.
    DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>();
    EXPECT_FALSE(request());
    expectSameHistory("no pages in use");
}

TEST_F(UndoDecisionTest, SnapshotsKeepWhatTheyRecordedWhileTheDocumentChanges)
{
    request();
    const std::string recorded = PlainHistory::textOf(DragDropComposer::listUndoRedo[0].toJson());
    // In-place edits of every shared object of the working document.
    photo(0)->left = 999;
    // The style, the layout box and the margin cut are reached through pointers, so a snapshot
    // that merely shared them would change along with the document.
    text(0)->textProperties->font_size = "40";
    *pageInUse(0)->elements->photos->at(0)->top = 7;
    pageInUse(0)->margin_cut->margin_alfa = 1;
    tray->at(0)->brightness = 0.5;
    request();
    ASSERT_EQ(DragDropComposer::listUndoRedo.size(), 2u);
    EXPECT_EQ(PlainHistory::textOf(DragDropComposer::listUndoRedo[0].toJson()), recorded);
    // What the edits did not touch is one object in both snapshots.
    EXPECT_EQ(DragDropComposer::listUndoRedo[0].listTextComposerInPage->at(2),
              DragDropComposer::listUndoRedo[1].listTextComposerInPage->at(2));
}

} // namespace
