#pragma once

#include "composer/panels/PagesPanelController.h"

#include <QWidget>

#include <memory>

class QLabel;

// Four page commands and the product's format. The commands are the open
// editor's; the panel adds no condition of its own.
class PagesPanel : public QWidget {
    Q_OBJECT
public:
    PagesPanel(std::shared_ptr<const PagesPanelController> controller, int width, QWidget *parent = nullptr);

    void refresh();

Q_SIGNALS:
    void addPageRequested();
    void deletePageRequested();
    void clearPageRequested();
    void deleteBackgroundRequested();

private:
    std::shared_ptr<const PagesPanelController> m_controller;
    QLabel *m_description = nullptr;
    QLabel *m_cm = nullptr;
    QLabel *m_px = nullptr;
    QLabel *m_dpi = nullptr;
};
