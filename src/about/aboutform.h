#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace glossmere {

// The About window: the program icon, name, version, copyright, the contact
// address and a word of thanks, on a fixed-size dialog with one OK button.
//
// The main window makes one instance at start-up, hidden, and shows it with
// exec() whenever asked; closing only hides it, so the next exec() shows the
// same window again. Enter (OK is the default button) and the close box close
// it; Escape does not, as there is nothing to cancel. The start-up's instance
// is built when it is first shown (BuildWhenShown): fitting its fonts loads
// font engines, a cost the start would pay for a window it mostly never
// shows. Until then it is the bare dialog, with its title and size.
//
// The contact address looks like a link: it is underlined while the pointer
// is over it and a click hands a mailto link to the platform.
//
// The controls sit at fixed places, made for the classic 8 point dialog
// font. Where that font is missing, the platform's sans font takes its place,
// narrowed as far as needed for every text to fit.
class TfrmAboutForm : public QDialog
{
    Q_OBJECT

public:
    using UrlOpener = std::function<void(const QUrl &)>;
    enum Building
    {
        BuildNow,
        BuildWhenShown
    };

    explicit TfrmAboutForm(QWidget *parent = nullptr, Building building = BuildNow);

    void setVisible(bool visible) override;

    // What opens the contact link; the shell's open unless set.
    // An empty function puts the default back.
    void setUrlOpener(UrlOpener opener);

public slots:
    // Hover and click on the contact address.
    void CommentsMouseEnter();
    void CommentsMouseLeave();
    void CommentsClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The controls and their fonts; once.
    void build();
    UrlOpener platformOpener();
    void fitFonts();
    void setTextFonts(int stretch, int spacing);
    bool textsFit() const;
    void centreOnScreen();

    QFrame *m_panel1 = nullptr;
    QLabel *m_programIcon = nullptr;
    QLabel *m_productName = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_copyright = nullptr;
    QLabel *m_comments = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QPushButton *m_okButton = nullptr;
    UrlOpener m_openUrl;
    bool m_built = false;
};

} // namespace glossmere
