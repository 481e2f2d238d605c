/*
 * Declares a text field whose suggestion panel knows its entries just as a count and callbacks
 * that take a row index. The templates put typed records on top of that: create makes an empty
 * view and hands the records to the typed setItems, which wraps the caller's functions as index
 * callbacks. Those go to the plain setItems, so typed and untyped callers end in the same code.
 */
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AppInput;
class KvTextController;
class QVBoxLayout;

// A text field with a panel of suggestions over it. The panel shows while
// there are suggestions and the field holds at least 3 characters; the
// caller fetches new suggestions in its change action and hands them over
// with setItems.
class AppInputTypeHead : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinChars = 3;
    static constexpr int kPanelTop = 75;

    using Builder = std::function<QWidget *(int index)>;

    AppInputTypeHead(KvTextController *controller, const QString &title, Builder titleBuilder,
                     std::function<void(const QString &)> onChanged, std::function<void(int index)> onSelect,
                     Builder subtitleBuilder, int itemCount, QWidget *parent = nullptr);
    ~AppInputTypeHead() override;

    // The same over a list of records.
    template <class R>
    static AppInputTypeHead *
    create(KvTextController *controller, const QString &title, std::function<QWidget *(const R &)> titleBuilder,
           std::function<void(const QString &)> onChanged, std::function<void(const R &)> onSelect,
           std::function<QWidget *(const R &)> subtitleBuilder, std::vector<R> items, QWidget *parent = nullptr);

    // A new suggestion list (count and builders over it).
    void setItems(int itemCount, Builder titleBuilder, Builder subtitleBuilder, std::function<void(int)> onSelect);
    // R can't be deduced from a lambda, because the parameters are std::function types. Callers
    // that pass lambdas have to name the record type explicitly.
    template <class R>
    void setItems(std::vector<R> items, std::function<QWidget *(const R &)> titleBuilder,
                  std::function<QWidget *(const R &)> subtitleBuilder, std::function<void(const R &)> onSelect);

    AppInput *input() const { return m_input; }
    QFrame *panel() const { return m_panel.data(); }
    bool suggestionsShown() const;
    int rowCount() const;
    // Taps the row at `index` as a user would.
    void chooseRow(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildPanel();
    void placePanel();

    KvTextController *m_controller = nullptr;
    AppInput *m_input = nullptr;
    // Turns null by itself when the panel is deleted elsewhere, so test it before use.
    QPointer<QFrame> m_panel;
    QVBoxLayout *m_rows = nullptr;
    int m_count = 0;
    Builder m_title;
    Builder m_subtitle;
    std::function<void(int)> m_onSelect;
};

template <class R>
AppInputTypeHead *
AppInputTypeHead::create(KvTextController *controller, const QString &title,
                         std::function<QWidget *(const R &)> titleBuilder,
                         std::function<void(const QString &)> onChanged, std::function<void(const R &)> onSelect,
                         std::function<QWidget *(const R &)> subtitleBuilder, std::vector<R> items, QWidget *parent)
{
    // Starts empty because the typed functions don't fit the index-based constructor. onChanged
    // takes text, not a record, so it goes straight in.
    auto *view = new AppInputTypeHead(controller, title, {}, std::move(onChanged), {}, {}, 0, parent);
    view->setItems(std::move(items), std::move(titleBuilder), std::move(subtitleBuilder), std::move(onSelect));
    return view;
}

template <class R>
void AppInputTypeHead::setItems(std::vector<R> items, std::function<QWidget *(const R &)> titleBuilder,
                                std::function<QWidget *(const R &)> subtitleBuilder,
                                std::function<void(const R &)> onSelect)
{
    // The three callbacks share this vector: the records live as long as one callback does, and
    // copying a callback doesn't copy them.
    auto list = std::make_shared<std::vector<R>>(std::move(items));
    const int count = int(list->size());
    // The int count picks the untyped overload. These wrappers are never empty themselves, so a
    // missing builder shows up as a null widget. The index isn't checked here and must lie between
    // 0 and count - 1.
    setItems(
        count, [list, titleBuilder](int i) { return titleBuilder ? titleBuilder((*list)[size_t(i)]) : nullptr; },
        [list, subtitleBuilder](int i) { return subtitleBuilder ? subtitleBuilder((*list)[size_t(i)]) : nullptr; },
        [list, onSelect](int i) {
            if (onSelect)
                onSelect((*list)[size_t(i)]);
        });
}
