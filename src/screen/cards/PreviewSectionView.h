#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QShortcut;
class QSlider;

namespace quorvel {

class PreviewImageArea;
class SectionCardHeader;

// The preview card: the latest frame fitted into a gray area whose height the
// user sets with the "Height" slider or a pinch, the region overlay laid exactly
// over the shown frame, and while one region is edited on its own a banner
// naming it with "Deselect" (also Escape).
class PreviewSectionView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewSectionView(QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setImage(const QImage &image);
    // Sets both heights without reporting a change (the stored height at appearance).
    void setHeights(double previewHeight, double previewBaseHeight);
    double previewHeight() const { return m_previewHeight; }
    double previewBaseHeight() const { return m_previewBaseHeight; }
    // The drawn height of the area (base × pinch, within 240…800).
    double drawnHeight() const;
    void setEditingTitle(const std::optional<QString> &title);

    // Where the region overlay goes: covers exactly the shown frame.
    QWidget *overlayHost() const;
    PreviewImageArea *imageArea() const { return m_area; }

    // What the slider and a pinch do; public so tests can drive them as the user would.
    void userSetPreviewHeight(double height);
    void pinchChanged(double magnification);
    void pinchEnded(double magnification);

signals:
    void expandedChangeRequested(bool expanded);
    // A new height to keep (slider moves and pinch ends).
    void heightCommitted(double height);
    void deselectRequested();

private:
    void applyDrawnHeight();
    void showHeightLabel();

    SectionCardHeader *m_header;
    QSlider *m_slider;
    QLabel *m_heightLabel;
    QWidget *m_body;
    QWidget *m_banner;
    QLabel *m_bannerTitle;
    QPushButton *m_deselect;
    QShortcut *m_escape;
    PreviewImageArea *m_area;
    bool m_expanded = true;
    double m_previewHeight = 420;
    double m_previewBaseHeight = 420;
    double m_pinchScale = 1.0;
};

} // namespace quorvel
