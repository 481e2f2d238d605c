#include "screens/widgets/preorder/CartFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cartfx;

namespace {

QString newId()
{
    return QStringLiteral("NEW");
}

struct MergeCase {
    const char *name;
    std::function<ModelItemPreOrderPtr()> incoming;
    std::function<void(const KvCartRules::Merged &)> check;
};

} // namespace

// The fixture cart against every kind of incoming line, each applied to a
// fresh copy of the cart.
TEST(KvCartRules, MergeTable)
{
    const std::vector<MergeCase> cases = {
        {"new line without identifier is appended with a new one", [] { return line({}, 4001, 0); },
         [](const KvCartRules::Merged &m) {
             EXPECT_EQ(ids(m.cart), QStringList({"A", "P", "NEW"}));
             EXPECT_EQ(m.lineId, "NEW");
             EXPECT_EQ(m.cart[2]->num_cpy_composer, 1);
             EXPECT_TRUE(m.message.isEmpty());
         }},
        {"edited line replaces itself in place, keeping copies and accessory lines",
         [] { return withProject(line("A", 1011, 3), "folderA", 20); },
         [](const KvCartRules::Merged &m) {
             EXPECT_EQ(ids(m.cart), QStringList({"A", "P"}));
             EXPECT_EQ(m.cart[0]->num_cpy_composer, 3);
             EXPECT_EQ(m.cart[0]->project_composer_model->listPagesComposer->size(), 20u);
             EXPECT_EQ(childIds(*m.cart[0]), QStringList({"A1", "A2"}));
         }},
        {"prints of the same format join the old line",
         [] {
             auto p = line({}, 2011, 1);
             p->kv_photos->push_back(photo("p4", 5));
             p->kv_photos->push_back(photo("p2", 7)); // rotated or re-cropped: same identifier
             return p;
         },
         [](const KvCartRules::Merged &m) {
             ASSERT_EQ(ids(m.cart), QStringList({"A", "P"}));
             const ModelItemPreOrder &p = *m.cart[1];
             EXPECT_EQ(m.lineId, "P");
             EXPECT_EQ(photoIds(p), QStringList({"p1", "p2", "p3", "p4"}));
             EXPECT_EQ((*p.kv_photos)[1]->n_copy, 7);
             EXPECT_EQ(KvCartRules::photoCopies(p), 2 + 7 + 4 + 5);
         }},
        {"edited prints line (same identifier) replaces the old one whole: a deleted photo leaves",
         [] {
             auto p = line("P", 2011, 1);
             p->kv_photos->push_back(photo("p1", 2));
             p->kv_photos->push_back(photo("p3", 4));
             return p;
         },
         [](const KvCartRules::Merged &m) {
             ASSERT_EQ(ids(m.cart), QStringList({"A", "P"}));
             EXPECT_EQ(photoIds(*m.cart[1]), QStringList({"p1", "p3"}));
         }},
        {"prints of another format are a line of their own",
         [] {
             auto p = line({}, 2012, 1);
             p->kv_photos->push_back(photo("q1"));
             return p;
         },
         [](const KvCartRules::Merged &m) {
             EXPECT_EQ(ids(m.cart), QStringList({"A", "P", "NEW"}));
             EXPECT_EQ(photoIds(*m.cart[1]), QStringList({"p1", "p2", "p3"}));
         }},
        {"new accessory line goes to the end of its parent's list", [] { return line({}, 3013, 0, "A"); },
         [](const KvCartRules::Merged &m) {
             EXPECT_EQ(ids(m.cart), QStringList({"A", "P"}));
             EXPECT_EQ(childIds(*m.cart[0]), QStringList({"A1", "A2", "NEW"}));
         }},
        {"edited accessory whose product was fetched again keeps its place and parent",
         [] { return line("A1", 3011, 0); }, // parent identifier lost with the refetch
         [](const KvCartRules::Merged &m) {
             EXPECT_EQ(ids(m.cart), QStringList({"A", "P"}));
             ASSERT_EQ(childIds(*m.cart[0]), QStringList({"A1", "A2"}));
             const ModelItemPreOrder &a1 = *(*m.cart[0]->items_child_order)[0];
             EXPECT_EQ(a1.product.guidParentInPreOrder, "A");
             EXPECT_EQ(a1.num_cpy_composer, 2);
             EXPECT_FALSE(a1.project_composer_model); // the edited record, not the old one
         }},
        {"accessory whose parent left the cart stays, as a line of its own, with a message",
         [] { return line({}, 3014, 0, "GONE"); },
         [](const KvCartRules::Merged &m) {
             EXPECT_EQ(ids(m.cart), QStringList({"A", "P", "NEW"}));
             EXPECT_TRUE(m.cart[2]->product.guidParentInPreOrder.isEmpty());
             EXPECT_EQ(m.message, KvCartRules::orphanAccessoryText);
         }},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.check(KvCartRules::merge(fixtureCart(), c.incoming(), newId));
    }
}

// A prints order joined into the line of its format: a new photo takes the
// place of the first old photo of its identifier (the last new one of an
// identifier wins), the others follow in their order, whichever list is the
// longer one.
TEST(KvCartRules, JoinedPrintsTakeTheirPlacesByIdentifier)
{
    // Photos as "identifier:copies".
    const auto photos = [](const QStringList &list) {
        KvPhotoList out;
        for (const QString &p : list)
            out.push_back(photo(p.section(':', 0, 0), p.section(':', 1, 1).toLongLong()));
        return out;
    };
    struct JoinCase {
        QStringList old;
        QStringList incoming;
        QStringList joined;
    };
    const std::vector<JoinCase> cases = {
        {{"a:1", "b:1", "a:2", "c:1"}, {"b:5", "d:1", "b:6", "d:2"}, {"a:1", "b:6", "a:2", "c:1", "d:1", "d:2"}},
        {{"a:1", "b:1", "a:2"}, {"a:5", "e:1", "a:6", "e:2", "f:1"}, {"a:6", "b:1", "a:2", "e:1", "e:2", "f:1"}},
        {{"a:1"}, {"a:3"}, {"a:3"}},
    };
    for (const JoinCase &c : cases) {
        SCOPED_TRACE(c.incoming.join(' ').toStdString());
        KvCartRules::Cart cart{line("P", 2011, 1)};
        *cart[0]->kv_photos = photos(c.old);
        auto incoming = line({}, 2011, 1);
        *incoming->kv_photos = photos(c.incoming);
        const auto merged = KvCartRules::merge(cart, incoming, newId);
        QStringList joined;
        for (const KvPhotoPtr &p : *merged.cart[0]->kv_photos)
            joined << p->Photo_Guid + ':' + QString::number(p->n_copy);
        EXPECT_EQ(joined, c.joined);
    }
}

// Joining prints keeps both lines' accessory lines and counts the warnings
// again over every photo of the joined line.
TEST(KvCartRules, JoinedPrintsKeepAccessoriesAndRecountWarnings)
{
    KvCartRules::Cart cart = fixtureCart();
    ProductVariationsModel format = variant(2011, 1);
    format.pageWidth = 152;
    format.pageHeight = 102; // 1520 x 1020 pixels at 254 dpi
    cart[1]->product_variation = format;
    addChild(cart[1], line("P1", 3011, 0));
    cart[1]->qta_photos_low_quality = 0;

    auto incoming = line({}, 2011, 1);
    incoming->product_variation = format;
    incoming->kv_photos->push_back(photo("small", 1, 800, 600)); // low quality, out of ratio
    incoming->kv_photos->push_back(photo("square", 1, 2000, 2000)); // out of ratio
    incoming->kv_photos->back()->AreaCrop = KvAreaCrop(0, 0, 0.9, 0.6); // cropped: no white bands
    incoming->qta_photos_low_quality = 1; // what the prints screen counted on its own photos only
    addChild(incoming, line("NEWACC", 3012, 0));

    const auto merged = KvCartRules::merge(cart, incoming, newId);
    const ModelItemPreOrder &p = *merged.cart[1];
    EXPECT_EQ(KvCartRules::idOf(p), "P");
    EXPECT_EQ(childIds(p), QStringList({"P1", "NEWACC"}));
    for (const auto &child : *p.items_child_order)
        EXPECT_EQ(child->product.guidParentInPreOrder, "P");
    EXPECT_EQ(p.qta_photos_low_quality, 1);
    EXPECT_EQ(p.qta_photos_white_bands, 1); // "small"; the cropped square keeps no bands
}

TEST(KvCartRules, FoldersToDeleteSkipThoseStillInUse)
{
    KvCartRules::Cart cart = fixtureCart();
    const ModelItemPreOrderPtr removed = cart[0];
    cart.erase(cart.begin());
    // Another line shares folderA1; a saved project owns "saved".
    auto other = withProject(line("B", 1012, 3), "FOLDERA1");
    cart.push_back(other);
    addChild(removed, withProject(line("A3", 1012, 3), "saved"));
    EXPECT_EQ(KvCartRules::foldersToDelete(*removed, cart, {QStringLiteral("saved")}), QStringList({"folderA"}));
}

TEST(KvCartRules, QuoteRequestPagesCopiesAndOrder)
{
    KvCartRules::Cart cart = fixtureCart();
    cart[0]->product_variation.cover = 1; // 24 pages in use, one of them the cover
    const OrderQuatationDTO dto = KvCartRules::quoteRequest(cart);
    ASSERT_EQ(dto.quoteDetails.size(), 4u);
    const auto &book = dto.quoteDetails[0];
    EXPECT_EQ(book.idProduct, "1011");
    EXPECT_EQ(book.numberOfCopies, "3");
    EXPECT_EQ(book.numberOfPages, "23");
    EXPECT_EQ(dto.quoteDetails[1].idProduct, "3011");
    EXPECT_EQ(dto.quoteDetails[2].idProduct, "3012");
    // Prints are quoted for the copies the line shows.
    EXPECT_EQ(dto.quoteDetails[3].numberOfCopies, "7");
    EXPECT_EQ(dto.quoteDetails[3].numberOfPages, "0");

    struct PageCase {
        int pagesInUse;
        qint64 cover;
        const char *sent;
    };
    for (const PageCase &c : {PageCase{1, 1, "1"}, PageCase{24, 0, "24"}, PageCase{2, 1, "1"}}) {
        auto l = withProject(line("X", 1, 3), "f", c.pagesInUse);
        l->product_variation.cover = c.cover;
        EXPECT_EQ(KvCartRules::quoteEntry(*l).numberOfPages, c.sent) << c.pagesInUse << " " << c.cover;
    }
    auto noVariant = line("Y", 1, 0);
    noVariant->product_variation.idProduct.reset();
    EXPECT_EQ(KvCartRules::quoteEntry(*noVariant).idProduct, "null");
}

TEST(KvCartRules, RegroupHangsAccessoryEntriesUnderTheirLine)
{
    const KvCartRules::Cart cart = fixtureCart();
    OrderQuotationModel reply;
    reply.productPriceDiscount = QStringLiteral("€ 80,00");
    for (const char *price : {"50", "10", "5", "15"}) {
        OrderQuationProductDetailsModel e;
        e.productPrice = QString::fromLatin1(price);
        reply.productsDetails.push_back(e);
    }
    const auto grouped = KvCartRules::regroup(reply, cart);
    ASSERT_TRUE(grouped);
    ASSERT_EQ(grouped->productsDetails.size(), 2u);
    EXPECT_EQ(grouped->productsDetails[0].productPrice, "50");
    ASSERT_EQ(grouped->productsDetails[0].childDetails.size(), 2u);
    EXPECT_EQ(grouped->productsDetails[0].childDetails[1].productPrice, "5");
    EXPECT_EQ(grouped->productsDetails[1].productPrice, "15");
    EXPECT_EQ(grouped->productPriceDiscount, "€ 80,00");

    // A short answer leaves the last lines without an entry.
    reply.productsDetails.resize(2);
    const auto shortGrouped = KvCartRules::regroup(reply, cart);
    ASSERT_EQ(shortGrouped->productsDetails.size(), 1u);
    EXPECT_EQ(shortGrouped->productsDetails[0].childDetails.size(), 1u);

    EXPECT_FALSE(KvCartRules::regroup(std::nullopt, cart));
}

// A copy is the line as it reads back from the store and shares nothing
// with it; a frame shares the photos and the project but not the lines.
TEST(KvCartRules, CopiesAndFrames)
{
    const KvCartRules::Cart cart = fixtureCart();
    for (const ModelItemPreOrderPtr &original : cart) {
        original->kv_photos->push_back(photo(QStringLiteral("sent")));
        original->kv_photos->back()->isSent = true;
        original->kv_photos->back()->guidInComposer.reset();
        const ModelItemPreOrderPtr copy = KvCartRules::copyOf(*original);
        EXPECT_EQ(kvjson::dumpCompact(copy->toJson()),
                  kvjson::dumpCompact(ModelItemPreOrder::fromJson(original->toJson()).toJson()));
        EXPECT_FALSE(copy->kv_photos->back()->isSent);
        EXPECT_NE(copy->kv_photos, original->kv_photos);
        EXPECT_NE(copy->kv_photos->front(), original->kv_photos->front());
        if (original->project_composer_model) {
            EXPECT_NE(copy->project_composer_model, original->project_composer_model);
        }
        if (original->items_child_order) {
            EXPECT_NE(copy->items_child_order->front(), original->items_child_order->front());
            EXPECT_NE(copy->items_child_order->front()->project_composer_model,
                      original->items_child_order->front()->project_composer_model);
        }

        const ModelItemPreOrderPtr frame = KvCartRules::frameOf(*original);
        EXPECT_NE(frame, original);
        EXPECT_EQ(frame->kv_photos, original->kv_photos);
        EXPECT_EQ(frame->project_composer_model, original->project_composer_model);
        if (original->items_child_order) {
            EXPECT_NE(frame->items_child_order->front(), original->items_child_order->front());
        }
    }
}

namespace {

// Every way to change one stored value of a photo: each number, text and
// member of a nested object in turn (a null gets a value of its kind).
std::vector<Json> storedPhotoVariants(const Json &value)
{
    std::vector<Json> out;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            for (const Json &changed : storedPhotoVariants(it.value())) {
                Json copy = value;
                copy[it.key()] = changed;
                out.push_back(copy);
            }
    } else if (value.is_string()) {
        out.push_back(value.get<std::string>() + "x");
    } else if (value.is_number_integer()) {
        out.push_back(value.get<qint64>() + 1);
    } else if (value.is_number_float()) {
        out.push_back(value.get<double>() + 0.25);
        out.push_back(-value.get<double>());
    }
    return out;
}

} // namespace

// Two photos count as the same stored text only when every value their
// stored form holds is equal: a change of any one of them, down to -0.0 for
// 0.0, tells them apart. A member the stored form gains must be compared too.
TEST(KvCartRules, SameStoredPhotoSeesEveryStoredValue)
{
    KvPhoto full = *photo(QStringLiteral("g1"), 3);
    full.photo_id = 5;
    full.type_send = 41;
    full.in_Error = 1;
    full.info_LastError = QStringLiteral("e");
    full.WidthPhoto_TMB = 300;
    full.HeightPhoto_TMB = 200;
    full.AreaCrop = KvAreaCrop(0.0, 0.1, 0.8, 0.7);
    full.FullPathCrop_TMB = QStringLiteral("/c.jpg");
    full.brightness = 0.0;
    full.contrast = 1.5;
    full.filterModel = FilterModel{QStringLiteral("Seppia"), QStringLiteral("sepia"), QStringLiteral("/f.jpg")};
    full.guidInComposer = QStringLiteral("e1");
    full.dateByExif = QStringLiteral("2026:01:02");
    full.V_O_Q = QStringLiteral("O");
    full.folderPhotoSource = QStringLiteral("/photos");
    full.tagSortOption_Date = QStringLiteral("d");
    full.tagSortOption_VOQ = QStringLiteral("v");
    full.tagSortOption_Folder = QStringLiteral("f");
    full.tagSortOption_Name = QStringLiteral("n");
    const Json stored = full.toJson();
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_FALSE(it->is_null()) << it.key() << " is not set in the test photo";

    const KvPhoto again = KvPhoto::fromJson(stored);
    EXPECT_TRUE(KvCartRules::sameStoredPhoto(full, again));
    KvPhoto sent = again;
    sent.isSent = true; // never stored
    EXPECT_TRUE(KvCartRules::sameStoredPhoto(full, sent));

    size_t variants = 0;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        for (const Json &changed : storedPhotoVariants(it.value())) {
            Json other = stored;
            other[it.key()] = changed;
            KvPhoto differs;
            try {
                differs = KvPhoto::fromJson(other);
            } catch (const std::exception &) {
                continue; // a value the reader refuses
            }
            if (kvjson::dumpCompact(differs.toJson()) == kvjson::dumpCompact(stored))
                continue; // the reader took it back to the same value
            ++variants;
            EXPECT_FALSE(KvCartRules::sameStoredPhoto(full, differs)) << it.key() << " = " << changed.dump();
        }
        Json without = stored;
        without[it.key()] = nullptr;
        try {
            const KvPhoto absent = KvPhoto::fromJson(without);
            if (kvjson::dumpCompact(absent.toJson()) != kvjson::dumpCompact(stored)) {
                EXPECT_FALSE(KvCartRules::sameStoredPhoto(full, absent)) << it.key() << " = null";
            }
        } catch (const std::exception &) {
            // A value that may not be null.
        }
    }
    EXPECT_GT(variants, stored.size());
}
