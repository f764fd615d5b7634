#include "program_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

namespace tallux::qt {

namespace {

// A standard icon of the base style, read only when it is first drawn or
// measured. Every menu bar makes its extension button ("more menus") at
// once, with an icon whose pictures Qt reads from image files; the button is
// shown only when the menus do not fit, so the reading waits until then; the
// same for a tool bar's.
class DeferredStandardIcon final : public QIconEngine {
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option, const QWidget* widget)
        : style_(style), which_(which), widget_(const_cast<QWidget*>(widget)) {
        if (option) option_ = *option;
        hasOption_ = option != nullptr;
    }

    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // A standard icon is never empty; asking must not read it.
    bool isNull() override { return read_ && icon_.isNull(); }
    QString key() const override { return QStringLiteral("DeferredStandardIcon"); }
    QIconEngine* clone() const override {
        return new DeferredStandardIcon(*this);
    }

private:
    const QIcon& icon() {
        if (!read_) {
            // The style may have been replaced since: the application's own then.
            QStyle* s = style_ ? style_.data() : QApplication::style();
            if (auto* proxy = qobject_cast<QProxyStyle*>(s)) s = proxy->baseStyle();
            icon_ = s->standardIcon(which_, hasOption_ ? &option_ : nullptr, widget_.data());
            read_ = true;
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    // What the request came with: the option's common part (the base style
    // chooses these icons by its layout direction) and the widget while it lives.
    QStyleOption option_;
    bool hasOption_ = false;
    QPointer<QWidget> widget_;
    QIcon icon_;
    bool read_ = false;
};

class ProgramStyle final : public QProxyStyle {
public:
    explicit ProgramStyle(QStyle* base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredStandardIcon(baseStyle(), which, option, widget));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

}  // namespace

QStyle* NewProgramStyle(QStyle* base) { return new ProgramStyle(base); }

void InstallProgramStyle() { QApplication::setStyle(NewProgramStyle()); }

}  // namespace tallux::qt
