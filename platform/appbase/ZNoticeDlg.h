#ifndef ZNOTICEDLG_H
#define ZNOTICEDLG_H

#include "ZPopup.h"

// A short notice: a main string and a second, smaller one under it (either may
// be empty), with an OK soft key.
class ZNoticeDlg : public ZPopup {
    Q_OBJECT
public:
    enum Type {
        Information = 0,
        Notice = 1,
        Warning = 2,
        Error = 3,
    };

    // `softKeys` false leaves the notice without its OK key (closed by the end
    // key or by its owner).
    ZNoticeDlg(Type type, const QString& text, const QString& subText, QWidget* parent = nullptr,
               const char* name = nullptr, bool modal = true, unsigned int flags = 0,
               bool softKeys = true);

    Type noticeType() const { return type_; }
    QString text() const { return text_; }
    QString subText() const { return subText_; }

    ZDialogInfo dialogInfo() const override;

private:
    Type type_;
    QString text_;
    QString subText_;
};

#endif
