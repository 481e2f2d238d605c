#pragma once

#include "screens/widgets/preorder/ModelItemPreOrder.h"
#include "services/models/OrderQuatationDTO.h"
#include "services/models/OrderQuotationModel.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The rules of the cart as plain functions over a list of top-level lines:
// where an incoming line goes, which project folders a deletion frees, what
// a quotation asks for and how its flat answer hangs under the lines. Nothing
// here reads or writes a store; KvCartService does that around them.
class KvCartRules {
public:
    KvCartRules() = delete;

    using Cart = std::vector<ModelItemPreOrderPtr>;
    // The same lines, read-only: as the cart service hands them out.
    using Lines = std::vector<ModelItemPreOrderConstPtr>;

    // Where a line sits: a top-level index, and a child index (-1 for the
    // top-level line itself).
    struct Place {
        qsizetype top = -1;
        qsizetype child = -1;
        bool isChild() const { return child >= 0; }
    };

    static QString idOf(const ModelItemPreOrder &line) { return line.guidInPreOrder.value_or(QString()); }
    static bool isAccessory(const ModelItemPreOrder &line) { return !line.product.guidParentInPreOrder.isEmpty(); }
    static bool isPrints(const ModelItemPreOrder &line) { return line.product_variation.photoType.value_or(0) == 1; }
    static bool hasChildren(const ModelItemPreOrder &line)
    {
        return line.items_child_order && !line.items_child_order->empty();
    }

    // First top-level line or child with this identifier; none for the empty
    // one. Over a Cart or over Lines.
    template <class Line>
    static std::optional<Place> find(const std::vector<std::shared_ptr<Line>> &cart, const QString &id);
    template <class Line>
    static std::shared_ptr<Line> at(const std::vector<std::shared_ptr<Line>> &cart, const Place &place);

    // A deep copy that reads back as the original does from the store: it
    // shares no object (photos, project, children) with the original.
    static ModelItemPreOrderPtr copyOf(const ModelItemPreOrder &line);
    // A copy of the line and of its accessory lines that shares their photos
    // and project with the original: enough for a change that only places,
    // replaces or re-parents lines (merge), never for one that alters a
    // photo or a project in place.
    static ModelItemPreOrderPtr frameOf(const ModelItemPreOrder &line);

    struct Merged {
        Cart cart;
        // The identifier the line has in the cart now.
        QString lineId;
        // For the user; empty when all went as expected.
        QString message;
    };
    static const QString orphanAccessoryText;

    // Puts `line` into the cart. The line is taken over and may be changed;
    // callers hand a copy. In this order:
    //  - a line without identifier gets a new one (`newId`);
    //  - a line whose identifier is already in the cart, at the top level or
    //    as an accessory line, replaces it in its place: it keeps the copies
    //    and the parent of the line it replaces, and a top-level line
    //    without accessory lines of its own keeps the old ones;
    //  - a new accessory line goes to the end of its parent's list; when the
    //    parent is gone it stays in the cart as a line of its own, with a
    //    message;
    //  - a new prints line joins the prints line of the same format: photos
    //    with the same identifier are replaced in place, new ones follow;
    //    the joined line keeps the old identifier and both lines' accessory
    //    lines, and its warning counts are taken again over all its photos;
    //  - anything else is appended.
    static Merged merge(Cart cart, ModelItemPreOrderPtr line, const std::function<QString()> &newId);

    // Project folders of a line and of its accessory lines (non-empty names).
    static QStringList projectFolders(const ModelItemPreOrder &line);
    // Folders of `removed` (a line with its accessory lines, or one accessory
    // line) that neither a saved project nor a line left in `remaining` uses.
    static QStringList foldersToDelete(const ModelItemPreOrder &removed, const Cart &remaining,
                                       const std::vector<QString> &savedProjectFolders);

    // The pages a project is priced for, asked alike by the editor and the
    // cart: the pages in use, less the cover when the variant counts one
    // ("cover" 1) and the project has more than that one page.
    static qint64 quotedPageCount(qint64 pagesInUse, qint64 variantCover);
    // The quotation request: each top-level line followed by its accessory lines.
    static OrderQuoteDetails quoteEntry(const ModelItemPreOrder &line);
    template <class Line> static OrderQuatationDTO quoteRequest(const std::vector<std::shared_ptr<Line>> &cart);
    // The flat answer regrouped: one entry per top-level line, the entries of
    // its accessory lines appended to the entry's own "child_details". An
    // answer that is missing or holds no entries is returned as it came.
    template <class Line>
    static std::optional<OrderQuotationModel> regroup(const std::optional<OrderQuotationModel> &reply,
                                                      const std::vector<std::shared_ptr<Line>> &cart);

    // The text of a cart diagnostic record.
    static QString logText(const QString &action, const ModelItemPreOrder *line);

    // True when the two photos are stored as the same text: every member
    // the stored form holds is equal (numbers bit for bit). A photo of an
    // order sent again is a new object equal to the one the cart holds.
    // With AsReadBack, when the photos read back from their stored texts
    // are: the texts a reader takes back as the empty text when they are
    // unset count so.
    enum class UnsetTexts { AsWritten, AsReadBack };
    static bool sameStoredPhoto(const KvPhoto &a, const KvPhoto &b, UnsetTexts unset = UnsetTexts::AsWritten);

    // Sum of the copies of the line's photos (a prints line's quantity).
    static qint64 photoCopies(const ModelItemPreOrder &line);
};
