// Moving the composition to another print format, and changing the product
// option or the garment choices from inside the editor.

#include "composer/ComposerScreen.h"

#include "composer/DragDropComposer.h"
#include "composer/OptionsComposer.h"
#include "composer/StaticFunctionComposer.h"
#include "screens/KvOpen.h"
#include "services/EndpointCall.h"
#include "services/models/KvBackendCodes.h"
#include "utils/KvChanges.h"
#include "utils/KvDataLog.h"
#include "utils/StaticClass.h"
#include "widgets/CompatibleProducts.h"
#include "widgets/Navigator.h"

#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QPointer>

namespace {

// Swaps the product under the open project from inside the editor. openBackChangeProduct opens a
// dialog whose callback launches callBackChangeProduct; that fetches the new format's design,
// carries the old pages over onto it, and only on success replaces the shared page lists in
// DragDropComposer and opens the next editor. callBackChangeVariants keeps the format and changes
// only the option or garment choices. Both recheck the screen after each wait before touching its
// members. jsonCopy deep-copies pages through their JSON form and drops null entries, so a copy
// can be shorter than its source.
ComposerPageList jsonCopy(const ComposerPageList &pages)
{
    ComposerPageList out;
    out.reserve(pages.size());
    for (const ComposerPagePtr &p : pages)
        if (p)
            out.push_back(std::make_shared<ComposerPageModel>(ComposerPageModel::fromJson(p->toJson())));
    return out;
}

} // namespace

// The dialog's callback may fire after the screen is gone, so it holds a QPointer. Nothing is
// awaited here: the co_return makes the method a coroutine, and the change itself runs as a
// separately launched task.
QCoro::Task<> ComposerScreen::openBackChangeProduct()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - openBackChangeProduct()"));
    CompatibleProducts::Args a;
    a.currentId = m_args.productVariation.idProduct.value_or(0);
    a.mode = CompatibleProducts::Mode::Editor;
    a.callback = [self = QPointer<ComposerScreen>(this)](const CompatibleProductsModel &chosen) {
        if (self)
            self->launch(self->callBackChangeProduct(chosen), "ComposerScreen::callBackChangeProduct");
    };
    CompatibleProducts::openDialog(this, std::move(a));
    co_return;
}

// Needs a positive product id; no choice, a missing id or 0 ends it with nothing changed. An
// exception from a request ends it silently, while a missing variant, an empty design or a refused
// carry-over shows the incompatibility message.
QCoro::Task<> ComposerScreen::callBackChangeProduct(std::optional<CompatibleProductsModel> chosen)
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - callBackChangeProduct()"));
    QPointer<ComposerScreen> self(this);
    const qint64 id = chosen ? chosen->idProduct.value_or(0) : 0;
    if (id <= 0)
        co_return;
    const qint64 parent = chosen->idParent.value_or(0);
    // Snapshot taken before the first wait, so the carry-over reads the pages as they were when
    // the product was chosen, even if the working pages change while the requests run.
    const ComposerPageList oldPages = jsonCopy(*DragDropComposer::listPagesComposer);

    ComposerPageList designPages;
    ProductDetailsModel product;
    try {
        const std::optional<std::vector<FashionItem>> noFashion;
        const std::optional<Json> design = co_await EndpointCall::doGetProductDesign(id, noFashion);
        if (!self || self->m_closed)
            co_return;
        if (design) {
            // A design with no pages entry, or null there, leaves designPages empty, which later
            // counts as not compatible.
            const JsonIn in(*design);
            const Json *pages = in.raw("pages");
            if (pages && !pages->is_null())
                for (ComposerPageModel &p : in.list<ComposerPageModel>(
                         "pages", [](const JsonIn &item) { return ComposerPageModel::fromJson(item); }))
                    designPages.push_back(std::make_shared<ComposerPageModel>(std::move(p)));
        }
        const QString source = QStringLiteral("category");
        // The details are requested by the parent id, because the chosen product is looked up
        // below among that parent's variations.
        product = co_await EndpointCall::doGetProductDetails(parent, source);
        if (!self || self->m_closed)
            co_return;
    } catch (const std::exception &e) {
        // A failed request ends the change without a message.
        qWarning().noquote() << "callBackChangeProduct:" << e.what();
        co_return;
    }

    std::optional<ProductVariationsModel> variant;
    for (const ProductVariationsModel &v : product.variations)
        if (v.idProduct.value_or(0) == id) {
            variant = v;
            break;
        }

    bool ok = false;
    std::optional<DragDropComposer::DocumentCopy> asItWas;
    ComposerPageList fullPages;
    ComposerPageList newPages;
    if (variant && !designPages.empty()) {
        // newPages shares its page objects with designPages, so the deep copy must come first:
        // what the carry-over does to newPages then cannot reach the design kept for
        // listFullPagesComposer.
        fullPages = jsonCopy(designPages);
        newPages = designPages;
        // The carry-over rescales the open project's photo elements as its
        // last step: it works on copies, which are installed only when the
        // whole change succeeded. The work as it stands is kept aside first,
        // for the editor of the new format to give back if it cannot start.
        asItWas = DragDropComposer::copyOfDocument();
        const KvPhotoComposerListPtr original = DragDropComposer::listPhotoComposerInPage;
        auto copies = std::make_shared<KvPhotoComposerList>();
        for (const KvPhotoComposerPtr &e : *original)
            if (e)
                copies->push_back(std::make_shared<KvPhotoComposer>(e->clone()));
        DragDropComposer::listPhotoComposerInPage = copies;
        try {
            ok = co_await StaticFunctionComposer::chageProductComposer(newPages, oldPages);
        } catch (const std::exception &e) {
            qWarning().noquote() << "callBackChangeProduct:" << e.what();
            ok = false;
        }
        // Comes before the check for a closed screen, because the list is shared beyond this
        // screen and must be put back even when the screen has gone.
        if (!ok)
            DragDropComposer::listPhotoComposerInPage = original;
        if (!self || self->m_closed)
            co_return;
    }
    // Past this test variant holds a value, as ok can only turn true inside the branch that
    // checked it; the dereference in the open call relies on that.
    if (!ok) {
        StaticClass::kvMessageDialog(
            this, QStringLiteral("Prodotto non compatibile"),
            QStringLiteral("Il prodotto selezionato non è compatibile con questo in lavorazione."));
        co_return;
    }

    DragDropComposer::listFullPagesComposer = std::make_shared<ComposerPageList>(std::move(fullPages));
    DragDropComposer::listPagesComposer = std::make_shared<ComposerPageList>(std::move(newPages));
    // The new format may have fewer pages: index 5 of a ten-page book would lie past the end of a
    // four-page one.
    DragDropComposer::indexCurrentPage = 0;
    KvChanges::markDirty(KvChanges::Document | KvChanges::Page);
    // The same book goes on in the new format: the editor of the new
    // format takes the document handed on, and this one closes.
    ComposerScreen::open(this, m_args.inFormat(product, *variant, this), std::move(asItWas));
}

// The photo type decides which chooser opens; other types, or a screen without a navigator, get
// the message that the product cannot be changed. A result that does not convert to the expected
// type leaves the old choice in place.
QCoro::Task<> ComposerScreen::callBackChangeVariants()
{
    KvDataLog::SetKeyActualFunction(QStringLiteral("ComposerScreen - callBackChangeVariants()"));
    QPointer<ComposerScreen> self(this);
    const qint64 photoType = m_args.productVariation.photoType.value_or(0);
    Navigator *nav = Navigator::of(this);
    if (photoType == KvPhotoType::WithOption && nav) {
        QCoro::Task<QVariant> choice = KvOpen::changeOption(this, m_args.productVariation, m_args.product,
                                                            m_args.productOptionsModel.value_or(ProductOptionsModel()));
        const QVariant result = co_await std::move(choice);
        if (!self || self->m_closed || !result.canConvert<ProductOptionsModel>())
            co_return;
        const ProductOptionsModel chosen = result.value<ProductOptionsModel>();
        m_args.productOptionsModel = chosen;
        // The choice is held both in the screen's arguments and in the options composer, so both
        // are updated to stay in step. The composer's copy is replaced only where one is already
        // set.
        if (m_optionsComposer && m_optionsComposer->productOptionsModel)
            m_optionsComposer->productOptionsModel = chosen;
        if (auto *caption = findChild<QLabel *>(QStringLiteral("productOption")))
            caption->setText(QStringLiteral("(") + chosen.name.value_or(QString()) + QStringLiteral(")"));
        KvChanges::markDirty(KvChanges::Document);
        co_return;
    }
    if (photoType == KvPhotoType::Garment && nav) {
        // Opened from the editor the screen always hands its choice back.
        QCoro::Task<QVariant> choice =
            KvOpen::changeGarment(this, m_args.productVariation, m_args.product,
                                  m_args.selectedFashionOption.value_or(std::vector<FashionItem>{}));
        const QVariant result = co_await std::move(choice);
        if (!self || self->m_closed || !result.canConvert<std::vector<FashionItem>>())
            co_return;
        const std::vector<FashionItem> chosen = result.value<std::vector<FashionItem>>();
        m_args.selectedFashionOption = chosen;
        if (m_optionsComposer && m_optionsComposer->selectedFashionOption)
            m_optionsComposer->selectedFashionOption = chosen;
        KvChanges::markDirty(KvChanges::Document);
        co_return;
    }
    StaticClass::kvMessageDialog(this, QStringLiteral("Prodotto non modificabile"),
                                 QStringLiteral("Non puoi modificare questo prodotto."));
}
