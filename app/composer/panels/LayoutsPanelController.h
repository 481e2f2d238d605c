#pragma once

#include "composer/models/ListlayoutOfPage.h"

#include <vector>

// What the layouts panel shows: the classic or the graphic groups of the
// cover or of the inner pages, and the one group open. The open group is
// remembered by caption and looked up in the groups shown now, so after the
// panel switches between cover and inner-page layouts it can only show the
// layouts of the new kind.
class LayoutsPanelController {
public:
    enum class Family { Classic, Graphic };
    enum class Kind { Cover, Pages };

    // The groups of one kind. A new kind starts on its classic groups (the
    // graphic ones when it has no classic groups, and then without tabs).
    void setGroups(Kind kind, std::vector<ListlayoutOfPage> classic, std::vector<ListlayoutOfPage> graphic);

    Kind kind() const { return m_kind; }
    Family family() const { return m_family; }
    bool graphicOnly() const { return m_graphicOnly; }
    bool hasClassic() const { return !m_classic.empty(); }
    bool hasGraphic() const { return !m_graphic.empty(); }
    const std::vector<ListlayoutOfPage> &currentGroups() const;

    // A family tab: shows its groups and closes the open one.
    void chooseFamily(Family family);
    // A group header: closes the group when it is the open one, else opens it.
    void tapGroup(const QString &caption);
    void close() { m_openCaption.clear(); }

    const QString &openCaption() const { return m_openCaption; }
    // The layouts of the open group among the groups shown; empty when none
    // is open or no shown group has that caption.
    std::vector<LayoutOfPagePtr> openLayouts() const;
    bool isOpen(const ListlayoutOfPage &group) const
    {
        return !m_openCaption.isEmpty() && group.caption == m_openCaption;
    }

private:
    bool m_hasKind = false;
    Kind m_kind = Kind::Pages;
    Family m_family = Family::Classic;
    bool m_graphicOnly = false;
    std::vector<ListlayoutOfPage> m_classic;
    std::vector<ListlayoutOfPage> m_graphic;
    QString m_openCaption;
};
