// The page overview opened from the editor's preview run.

#include "composer/ComposerScreen.h"

#include "composer/MultipleView.h"
#include "widgets/Navigator.h"

#include <QPointer>

QCoro::Task<> ComposerScreen::openMultipleView()
{
    QPointer<ComposerScreen> self(this);
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    MultipleView::Args a;
    a.folderProject = m_args.folderProject;
    a.pages = getDropListPages();
    QWidget *overview = new MultipleView(std::move(a));
    const QVariant result = co_await nav->pushForResult(overview);
    if (!self || self->m_closed)
        co_return;
    // The overview may have moved pages: the page shown is drawn again.
    m_lowerLayerStale = true;
    if (result.isValid())
        goToPage(result.toLongLong());
    else
        refresh();
}
