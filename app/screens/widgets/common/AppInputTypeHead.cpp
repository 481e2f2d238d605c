/*
 * Puts an AppInput above a floating panel of suggestion rows made by the caller's builder
 * functions. Each text change, and each setItems(), leads to rebuildPanel(), which throws the old
 * rows away and makes new ones only if there are items and the text is long enough. placePanel()
 * then sets the panel over the window's content, or inside this view when it is itself the window.
 * A tapped row reports its index through m_onSelect.
 */
#include "screens/widgets/common/AppInputTypeHead.h"

#include "screens/widgets/common/AppInput.h"
#include "screens/widgets/common/KvTextController.h"
#include "widgets/KvWindowMetrics.h"

#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One compact, tappable suggestion row: title above subtitle.
class SuggestionRow : public QFrame {
public:
    SuggestionRow(QWidget *title, QWidget *subtitle, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("typeHeadRow"));
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 4, 12, 4);
        layout->setSpacing(0);
        // Either widget may be null and is then left out; the others become children of the row,
        // which deletes them.
        for (QWidget *w : {title, subtitle}) {
            if (!w)
                continue;
            w->setParent(this);
            // The mouse passes through the texts to the row, which handles the tap.
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(w);
        }
    }
    void tap()
    {
        if (m_onTap)
            m_onTap();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing the button after dragging off the row does not count as a tap.
        if (rect().contains(event->position().toPoint()))
            tap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

AppInputTypeHead::AppInputTypeHead(KvTextController *controller, const QString &title, Builder titleBuilder,
                                   std::function<void(const QString &)> onChanged, std::function<void(int)> onSelect,
                                   Builder subtitleBuilder, int itemCount, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_count(itemCount),
      m_title(std::move(titleBuilder)),
      m_subtitle(std::move(subtitleBuilder)),
      m_onSelect(std::move(onSelect))
{
    AppInputOptions o;
    o.controller = controller;
    o.placeholder = title;
    o.bordered = false;
    o.isReadOnly = false;
    o.maxlength = std::nullopt;
    o.onChanged = std::move(onChanged);
    m_input = new AppInput(o, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_input);

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("typeHeadPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral(
        "#typeHeadPanel { background: white; border-bottom-left-radius: 16px; border-bottom-right-radius: 16px; }"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(m_panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch stays the last item and keeps a short list at the top; rebuildPanel() relies on
    // it being there.
    m_rows->addStretch(1);
    scroll->setWidget(content);
    panelLayout->addWidget(scroll);
    m_panel->hide();

    // The panel follows the field's text as well as the list.
    if (m_controller)
        connect(m_controller, &KvTextController::textChanged, this, [this] { rebuildPanel(); });
    else if (m_input->lineEdit())
        connect(m_input->lineEdit(), &QLineEdit::textChanged, this, [this] { rebuildPanel(); });
    // The controller may already hold enough text for suggestions to show from the start.
    rebuildPanel();
}

void AppInputTypeHead::setItems(int itemCount, Builder titleBuilder, Builder subtitleBuilder,
                                std::function<void(int)> onSelect)
{
    // The count, the builders and the callback change together, because a row's index is passed to
    // all of them.
    m_count = itemCount;
    m_title = std::move(titleBuilder);
    m_subtitle = std::move(subtitleBuilder);
    m_onSelect = std::move(onSelect);
    rebuildPanel();
}

bool AppInputTypeHead::suggestionsShown() const
{
    // Asks for the panel's own hidden flag, so the answer holds even while the window is not on
    // screen.
    return !m_panel->isHidden();
}

int AppInputTypeHead::rowCount() const
{
    return int(m_panel->findChildren<QFrame *>(QStringLiteral("typeHeadRow")).size());
}

void AppInputTypeHead::chooseRow(int index)
{
    const auto rows = m_panel->findChildren<QFrame *>(QStringLiteral("typeHeadRow"));
    for (QFrame *row : rows) {
        // An index without a row does nothing. The loop ends right after the tap, as the callback
        // may replace the rows.
        if (row->property("kvIndex").toInt() == index) {
            static_cast<SuggestionRow *>(row)->tap();
            return;
        }
    }
}

void AppInputTypeHead::rebuildPanel()
{
    // Stops at one item, the closing stretch.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *w = item->widget()) {
            // A row may be the one being tapped right now: it goes later.
            w->hide();
            // Without a parent the row is no longer found by rowCount() and chooseRow(), although
            // it still waits to be deleted.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands over the layout item, which does not own its widget, so the two are
        // deleted separately.
        delete item;
    }
    const QString text = m_controller ? m_controller->text() : m_input->text();
    // The builders are not called at all while the panel stays hidden.
    const bool show = m_count > 0 && text.size() >= kMinChars;
    if (!show) {
        m_panel->hide();
        setMinimumHeight(0);
        return;
    }
    for (int i = 0; i < m_count; ++i) {
        auto *row = new SuggestionRow(
            m_title ? m_title(i) : nullptr, m_subtitle ? m_subtitle(i) : nullptr,
            [this, i] {
                if (m_onSelect)
                    m_onSelect(i);
            },
            m_panel);
        row->setProperty("kvIndex", i);
        // Inserting at i keeps the rows in order and ahead of the stretch.
        m_rows->insertWidget(i, row);
    }
    // Placing may give the panel a new parent, which hides it, so it has to come before show() and
    // raise().
    placePanel();
    m_panel->show();
    m_panel->raise();
}

void AppInputTypeHead::placePanel()
{
    const QSize win = KvWindowMetrics::windowSize(this);
    const int width = win.width() / 2;
    // In a window 600 high the panel takes the height it asks for between 40 and 150. In one 120
    // high a quarter is only 30, and the minimum of 40 wins.
    const int height = qMax(40, qMin(win.height() / 4, m_panel->sizeHint().height()));
    // The panel floats over whatever lies below the field: it lives on the
    // window once there is one, else the view grows to hold it.
    QWidget *top = window() != this ? window() : nullptr;
    if (top) {
        if (m_panel->parentWidget() != top)
            m_panel->setParent(top);
        // The offset below the field is converted to the window's coordinates, since the window is
        // now the parent.
        m_panel->setGeometry(QRect(mapTo(top, QPoint(0, kPanelTop)), QSize(width, height)));
        setMinimumHeight(0);
    } else {
        if (m_panel->parentWidget() != this)
            m_panel->setParent(this);
        m_panel->setGeometry(0, kPanelTop, width, height);
        // The view has to reach past the panel, with 12 to spare, or the panel would be clipped at
        // its edge.
        setMinimumHeight(kPanelTop + height + 12);
    }
}

// A panel still inside this view is deleted with its other children. One moved to the window would
// outlive the view, along with rows whose callbacks point to it.
AppInputTypeHead::~AppInputTypeHead()
{
    // The panel may sit on the window rather than on this view.
    if (m_panel && m_panel->parentWidget() != this)
        delete m_panel.data();
}

void AppInputTypeHead::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A hidden panel needs no move: rebuildPanel() places it before showing it.
    if (suggestionsShown())
        placePanel();
}
