/*
 * Builds an optional caption above a white box with a one-line or multi-line editor, and keeps the
 * editor in step with an optional KvTextController. Typed text passes through textEdited(), which
 * writes the controller and then calls onChanged. Text set on the controller comes back through
 * its textChanged signal to setText(). Both directions share m_syncing, which stops a change made
 * by one from being handled as a new change by the other.
 */
#include "screens/widgets/common/AppInput.h"

#include "screens/widgets/common/AppTypographyWidget.h"
#include "screens/widgets/common/KvTextController.h"
#include "theme/KvFonts.h"
#include "widgets/KvWindowMetrics.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

AppInput::AppInput(AppInputOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_controller(m_options.controller)
{
    // The one padding value is used above the caption as well as below the box.
    const int pad = qRound(m_options.paddingBottom);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, pad, 0, pad);
    column->setSpacing(0);

    if (!m_options.label.isEmpty()) {
        AppTypographyOptions caption;
        caption.fontSize = m_options.labelSize;
        caption.weight = m_options.labelWeight;
        caption.color = m_options.labelColor;
        caption.textAlign = Qt::AlignVCenter | Qt::AlignLeft;
        caption.paddingLeft = 12;
        caption.paddingRight = 12;
        m_caption = new AppTypographyWidget(m_options.label, caption, this);
        // The caption spans the field and sets its text on the left itself:
        // an aligned item would get only its preferred width, which wraps a
        // caption that fits the field, while its height was measured at the
        // field's width, cutting the second line's top and bottom.
        column->addWidget(m_caption);
    }

    m_box = new QWidget(this);
    // The name limits the style sheet to this box; a plain rule would also reach the editor inside
    // it.
    m_box->setObjectName(QStringLiteral("appInputBox"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setStyleSheet(QStringLiteral("#appInputBox { background: white; border-radius: 8px; }"));
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const QFont font =
        KvFonts::font(KvFonts::fallbackFamily(), m_options.size == QLatin1String("lg") ? 18 : 12, QFont::Normal);
    const QString outline = m_options.bordered ? QStringLiteral("border: 1px solid %1; border-radius: %2px;")
                                                     .arg(AppColors::css(AppColors::color(AppColors::text)))
                                                     .arg(m_options.borderRadius)
                                               : QStringLiteral("border: none;");
    QPalette pal;
    pal.setColor(QPalette::PlaceholderText, AppColors::color(AppColors::placeholder));

    const QString initial = m_controller ? m_controller->text() : QString();
    if (m_options.isMultiline) {
        m_multi = new QPlainTextEdit(m_box);
        m_multi->setFont(font);
        m_multi->setPalette(pal);
        m_multi->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: transparent; %1 padding-left: 10px; padding-bottom: 10px; }")
                .arg(outline));
        m_multi->setPlaceholderText(m_options.placeholder);
        // Set before the signal is connected, so the initial text is not reported as an edit.
        m_multi->setPlainText(initial);
        m_multi->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Asks for five lines at least and grows without a line limit.
        m_multi->setMinimumHeight(QFontMetrics(font).lineSpacing() * 5 + 20);
        m_multi->setEnabled(!m_options.isReadOnly);
        // Unlike QLineEdit::textEdited, this signal also fires when the program sets the text, so
        // textEdited() has to check m_syncing for this editor.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { textEdited(m_multi->toPlainText()); });
        row->addWidget(m_multi, 1);
        m_box->setMinimumHeight(qRound(m_options.heightBox));
    } else {
        m_line = new QLineEdit(m_box);
        m_line->setFont(font);
        m_line->setPalette(pal);
        m_line->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; %1 }").arg(outline));
        // Inset from the left only: the one line sits in the middle of its
        // box (a bottom inset would push it up against the top edge).
        m_line->setTextMargins(10, 0, 0, 0);
        m_line->setPlaceholderText(m_options.placeholder);
        m_line->setAlignment(m_options.textAlign | Qt::AlignVCenter);
        m_line->setEchoMode(m_options.obscureText ? QLineEdit::Password : QLineEdit::Normal);
        const auto limit = effectiveMaxLength();
        // Without a limit the maximum is raised explicitly, because QLineEdit has a default one of
        // 32767. The limit is set before the text, so a limit of 20 shows the first 20 characters
        // of a longer initial text.
        m_line->setMaxLength(limit ? *limit : std::numeric_limits<int>::max());
        m_line->setText(initial);
        m_line->setEnabled(!m_options.isReadOnly);
        // This signal fires for the user's edits only, so setText() on the line does not come back
        // here.
        connect(m_line, &QLineEdit::textEdited, this, &AppInput::textEdited);
        connect(m_line, &QLineEdit::returnPressed, this, [this] {
            if (m_options.onFieldSubmitted)
                m_options.onFieldSubmitted();
        });
        row->addWidget(m_line, 1);
        m_box->setFixedHeight(qRound(m_options.heightBox));
        m_line->setFixedHeight(qRound(m_options.heightBox));
    }
    if (m_options.isReadOnly)
        field()->setFocusPolicy(Qt::NoFocus);
    if (m_options.suffixIcon) {
        // The box becomes the icon's parent and so deletes it along with itself.
        m_options.suffixIcon->setParent(m_box);
        row->addWidget(m_options.suffixIcon, 0, Qt::AlignVCenter);
    }
    column->addWidget(m_box);

    if (m_controller) {
        connect(m_controller, &KvTextController::textChanged, this, [this](const QString &t) {
            // An echo of what the field already shows is dropped: setting the text again would
            // move the user's cursor.
            if (m_syncing || t == text())
                return;
            m_syncing = true;
            setText(t);
            m_syncing = false;
        });
    }

    setFixedWidth(m_options.width > 0 ? qRound(m_options.width) : KvWindowMetrics::windowSize(this).width());
}

std::optional<int> AppInput::effectiveMaxLength() const
{
    // A limit of 99 is applied as given, while 100 stands for no limit, as does a negative value.
    // A limit of 0 is a real one and admits no characters.
    if (!m_options.maxlength || *m_options.maxlength == kNoLimit || *m_options.maxlength < 0)
        return std::nullopt;
    return *m_options.maxlength;
}

QWidget *AppInput::field() const
{
    // The constructor creates just one of the two editors, so when there is no line the multi-line
    // one exists.
    return m_line ? static_cast<QWidget *>(m_line) : static_cast<QWidget *>(m_multi);
}

QString AppInput::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}

// Changes the editor alone: neither the controller nor onChanged hears of it.
void AppInput::setText(const QString &text)
{
    if (m_line) {
        m_line->setText(text);
    } else {
        // The controller's connection calls this with m_syncing already set, so the earlier value
        // is put back rather than false, which would end the caller's guard too soon.
        const bool was = m_syncing;
        m_syncing = true;
        m_multi->setPlainText(text);
        m_syncing = was;
    }
}

void AppInput::textEdited(const QString &text)
{
    if (m_multi && m_syncing)
        return;
    if (m_multi) {
        // The multi-line field has no built-in limit: extra characters are
        // refused by cutting them off again.
        if (const auto limit = effectiveMaxLength(); limit && text.size() > *limit) {
            // Setting the cut text fires textChanged again; the flag makes that nested call return
            // at once.
            m_syncing = true;
            const QString cut = text.left(*limit);
            m_multi->setPlainText(cut);
            // Replacing the text puts the cursor at the start, so it is moved to the end, where
            // typing can go on.
            QTextCursor cursor = m_multi->textCursor();
            cursor.movePosition(QTextCursor::End);
            m_multi->setTextCursor(cursor);
            m_syncing = false;
            return;
        }
    }
    if (m_controller) {
        m_syncing = true;
        m_controller->setText(text);
        m_syncing = false;
    }
    // Called last, so a handler that reads the controller finds the new text there.
    if (m_options.onChanged)
        m_options.onChanged(text);
}

void AppInput::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window may not have been the final one at construction, so a full-width field is
    // measured again here.
    if (m_options.width <= 0)
        setFixedWidth(KvWindowMetrics::windowSize(this).width());
    // Focus is taken on the first show only; hiding and showing the field later does not pull it
    // back from another widget.
    if (m_options.autoFocus && !m_options.isReadOnly && !m_autoFocused) {
        m_autoFocused = true;
        QPointer<QWidget> f(field());
        // Waits for the event loop, so that the show is finished before the focus moves; the
        // guarded pointer covers a field deleted in the meantime.
        QTimer::singleShot(0, this, [f] {
            if (f)
                f->setFocus(Qt::OtherFocusReason);
        });
    }
}
