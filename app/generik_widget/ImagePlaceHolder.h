#pragma once

#include <QPixmap>
#include <QWidget>

class QMovie;

// A remote image through the image cache, centred and clipped with rounded
// top corners. While it loads the loading animation shows; when it cannot be
// had, the error mark shows. The empty address shows nothing.
class ImagePlaceHolder : public QWidget {
    Q_OBJECT
public:
    enum class State { Empty, Loading, Loaded, Failed };
    static constexpr int kMinHeight = 30;
    static constexpr const char *kLoaderAsset = "assets/images/imgLoader.gif";

    explicit ImagePlaceHolder(const QString &url, double topLeftRadius = 0, double topRightRadius = 0,
                              QWidget *parent = nullptr);

    State state() const { return m_state; }
    QString url() const { return m_url; }
    QPixmap image() const { return m_image; }
    QMovie *loadingAnimation() const { return m_loader; }
    // The loaded image fills the whole view, cropped where its shape
    // differs, instead of fitting inside it.
    void setCovering(bool covering);
    bool isCovering() const { return m_covering; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, kMinHeight}; }

Q_SIGNALS:
    void stateChanged(ImagePlaceHolder::State state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setState(State state);
    void startLoading();

    QString m_url;
    double m_topLeft = 0;
    double m_topRight = 0;
    bool m_covering = false;
    State m_state = State::Empty;
    QPixmap m_image;
    QMovie *m_loader = nullptr;
};
