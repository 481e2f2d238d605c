/*
 * Keeps both families of groups, the family on show and the caption of the open group, from which
 * the open layouts are looked up afresh at each call.
 */
#include "composer/panels/LayoutsPanelController.h"

void LayoutsPanelController::setGroups(Kind kind, std::vector<ListlayoutOfPage> classic,
                                       std::vector<ListlayoutOfPage> graphic)
{
    // Compared before m_kind is overwritten. m_kind starts as Pages, so without m_hasKind a first
    // call for Pages would not count as new and would skip the choice of family.
    const bool newKind = !m_hasKind || kind != m_kind;
    m_hasKind = true;
    m_kind = kind;
    m_classic = std::move(classic);
    m_graphic = std::move(graphic);
    if (newKind) {
        m_graphicOnly = m_classic.empty() && !m_graphic.empty();
        m_family = m_graphicOnly ? Family::Graphic : Family::Classic;
        // A group of the other kind can share a caption with one of these:
        // nothing stays open across kinds.
        m_openCaption.clear();
    }
}

const std::vector<ListlayoutOfPage> &LayoutsPanelController::currentGroups() const
{
    return m_family == Family::Classic ? m_classic : m_graphic;
}

void LayoutsPanelController::chooseFamily(Family family)
{
    m_family = family;
    m_openCaption.clear();
}

void LayoutsPanelController::tapGroup(const QString &caption)
{
    // An empty caption leaves nothing open on either branch.
    if (caption == m_openCaption)
        m_openCaption.clear();
    else
        m_openCaption = caption;
}

std::vector<LayoutOfPagePtr> LayoutsPanelController::openLayouts() const
{
    if (m_openCaption.isEmpty())
        return {};
    for (const ListlayoutOfPage &g : currentGroups())
        if (g.caption == m_openCaption)
            return g.layouts_pages;
    return {};
}
