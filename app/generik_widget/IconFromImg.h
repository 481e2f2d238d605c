#pragma once

#include <QLabel>

// A 16 by 16 icon read from an image asset, proportions kept.
class IconFromImg : public QLabel {
    Q_OBJECT
public:
    static constexpr int kSize = 16;
    explicit IconFromImg(const QString &assetPath, QWidget *parent = nullptr);
    QString assetPath() const { return m_path; }

private:
    QString m_path;
};
