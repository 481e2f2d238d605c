#pragma once

#include "composer/models/ComposerPageModel.h"

#include <QWidget>

#include <functional>
#include <vector>

class IconTextButton;
class QLabel;

// The strip under the page: the page's name (alone for a one-page product),
// the steps to the first, previous, next and last page with the spread
// marker, adding and deleting pages, and the "go to page" drop-down.
class ComposerPagingStrip : public QWidget {
    Q_OBJECT
public:
    enum class Step { First, Previous, Next, Last };

    struct State {
        ComposerPageListPtr pages;
        qint64 current = 0;
        qint64 coverType = 0;
        qint64 firstPagePosition = 0;
        qint64 minSheets = 0;
        qint64 maxSheets = 0;
        qint64 cover = 0;
    };

    // `rightMargin` keeps the strip centred under the page, not under the
    // page and the bar beside it.
    ComposerPagingStrip(int width, int height, int rightMargin, QWidget *parent = nullptr);

    void refresh(const State &state);

Q_SIGNALS:
    void stepRequested(ComposerPagingStrip::Step step);
    void pageRequested(qint64 index);
    void addPageRequested();
    void deletePageRequested();

private:
    IconTextButton *iconButton(const QString &icon, const QString &tip, const char *name, int side,
                               std::function<void()> action);
    IconTextButton *stepButton(const QString &icon, const QString &tip, const char *name, Step step);
    void refreshMarker(const QString &label, const State &state);
    void refreshGoTo(const ComposerPageList &pages);

    QLabel *m_singlePageLabel = nullptr;
    QWidget *m_row = nullptr;
    IconTextButton *m_firstPage = nullptr;
    IconTextButton *m_prevPage = nullptr;
    IconTextButton *m_nextPage = nullptr;
    IconTextButton *m_lastPage = nullptr;
    QLabel *m_pageMarker = nullptr;
    QLabel *m_pageLabel = nullptr;
    IconTextButton *m_addPage = nullptr;
    IconTextButton *m_delPage = nullptr;
    QWidget *m_goToBox = nullptr;
    std::vector<PagingDesc> m_goToEntries;
};
