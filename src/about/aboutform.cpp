#include "aboutform.h"

#include "screencentre.h"
#include "shellopen.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include <iterator>
#include <utility>

namespace glossmere {

namespace {

const QString contactAddress = QStringLiteral("glossmere@example.org");

// The classic dialog font where it is installed, else the platform's own
// sans font, at the given size, narrowed to stretch percent.
QFont dialogFont(int pointSize, int stretch)
{
    const QString classic = QStringLiteral("MS Sans Serif");
    QFont font = QFontDatabase::families().contains(classic, Qt::CaseInsensitive)
                     ? QFont(classic)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(pointSize);
    if (stretch != QFont::Unstretched)
        font.setStretch(stretch);
    return font;
}

// The narrowest the texts are squeezed to make them fit, and the closest
// their letters are set (percent of their advance) where that does nothing.
constexpr int minimumStretch = QFont::UltraCondensed;
constexpr int minimumSpacing = 80;

// The address label's fixed width.
constexpr int commentsWidth = 124;

// A label at left, top of its parent; fitFonts() sizes it to its text.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    return label;
}

} // namespace

TfrmAboutForm::TfrmAboutForm(QWidget *parent, Building building)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_openUrl(platformOpener())
{
    setObjectName(QStringLiteral("frmAboutForm"));
    setWindowTitle(QStringLiteral("About %1").arg(QCoreApplication::applicationName()));
    setFixedSize(279, 157);
    if (building == BuildNow)
        build();
}

void TfrmAboutForm::setVisible(bool visible)
{
    // Before the window is shown: the controls are shown with it.
    if (visible)
        build();
    QDialog::setVisible(visible);
}

void TfrmAboutForm::build()
{
    if (m_built)
        return;
    m_built = true;
    const QString name = QCoreApplication::applicationName();
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);

    // An etched groove around everything but the button.
    m_panel1 = new QFrame(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_panel1->setLineWidth(1);
    m_panel1->setGeometry(8, 8, 265, 113);

    m_programIcon = new QLabel(m_panel1);
    m_programIcon->setObjectName(QStringLiteral("ProgramIcon"));
    m_programIcon->setGeometry(8, 8, 48, 48);
    m_programIcon->setScaledContents(true);
    m_programIcon->setPixmap(QPixmap(QStringLiteral(":/icons/app-icon.png")));

    m_productName = makeLabel(m_panel1, "ProductName", name, 72, 8);
    m_version = makeLabel(m_panel1, "Version", QCoreApplication::applicationVersion(), 142, 10);
    m_copyright =
        makeLabel(m_panel1, "Copyright",
                  QStringLiteral("Copyright \u00A9 2026 The %1 developers").arg(name), 72, 30);

    // The contact address, drawn as a link. Its width is fixed; a longer
    // text wraps onto more lines and the label grows downwards.
    m_comments = makeLabel(m_panel1, "Comments",
                           QLatin1Char('[') + contactAddress + QLatin1Char(']'), 82, 49);
    m_comments->setWordWrap(true);
    QPalette blueText = m_comments->palette();
    blueText.setColor(QPalette::WindowText, Qt::blue);
    m_comments->setPalette(blueText);
    m_comments->setCursor(Qt::PointingHandCursor);
    m_comments->installEventFilter(this);

    m_label1 =
        makeLabel(m_panel1, "Label1",
                  QStringLiteral("Special Thanks to Quorvath for creating the great"), 8, 68);
    m_label2 = makeLabel(m_panel1, "Label2", QStringLiteral("Sanny-Builder Tool and CLEO"), 8, 87);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setGeometry(103, 127, 75, 25);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    fitFonts();
}

// The shell's open, owned by this window; nothing is said when no mail
// program takes the link.
TfrmAboutForm::UrlOpener TfrmAboutForm::platformOpener()
{
    return [this](const QUrl &url) { ShellOpen::open(this, url); };
}

void TfrmAboutForm::setUrlOpener(UrlOpener opener)
{
    m_openUrl = opener ? std::move(opener) : platformOpener();
}

void TfrmAboutForm::CommentsMouseEnter()
{
    build();
    QFont font = m_comments->font();
    font.setUnderline(true);
    m_comments->setFont(font);
}

void TfrmAboutForm::CommentsMouseLeave()
{
    build();
    QFont font = m_comments->font();
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    m_comments->setFont(font);
}

void TfrmAboutForm::CommentsClick()
{
    m_openUrl(QUrl(QStringLiteral("mailto://") + contactAddress));
}

bool TfrmAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_comments) {
        switch (event->type()) {
        case QEvent::Enter:
            CommentsMouseEnter();
            break;
        case QEvent::Leave:
            CommentsMouseLeave();
            break;
        case QEvent::MouseButtonRelease: {
            // A click is a left press and release both on the label: the
            // label has the mouse from the press on, so only the release's
            // place needs checking.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton &&
                m_comments->rect().contains(mouse->position().toPoint()))
                CommentsClick();
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAboutForm::keyPressEvent(QKeyEvent *event)
{
    // There is nothing to cancel: Escape is not a way out (the close box is).
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmAboutForm::showEvent(QShowEvent *event)
{
    // Placed before the window appears, every time it is shown (not when the
    // window system merely brings it back).
    if (!event->spontaneous())
        centreOnScreen();
    QDialog::showEvent(event);
}

void TfrmAboutForm::hideEvent(QHideEvent *event)
{
    // The pointer may leave unnoticed while the window is hidden; the next
    // show starts with the address plain, and underlined again on entering.
    CommentsMouseLeave();
    QDialog::hideEvent(event);
}

void TfrmAboutForm::fitFonts()
{
    // The places are made for the classic font. A wider one (the usual sans
    // fonts are) keeps its height but is narrowed until every text fits.
    // Where the font engine narrows nothing (Windows' engines, for a font
    // without condensed faces), the letters are set closer instead, which
    // the text layout does on every system.
    for (int stretch = QFont::Unstretched; stretch >= minimumStretch; --stretch) {
        setTextFonts(stretch, 100);
        if (textsFit())
            return;
    }
    for (int spacing = 98; spacing >= minimumSpacing; spacing -= 2) {
        setTextFonts(minimumStretch, spacing);
        if (textsFit())
            return;
    }
}

void TfrmAboutForm::setTextFonts(int stretch, int spacing)
{
    const auto spaced = [&](QFont font) {
        if (spacing != 100)
            font.setLetterSpacing(QFont::PercentageSpacing, spacing);
        return font;
    };
    setFont(spaced(dialogFont(8, stretch)));
    m_productName->setFont(spaced(dialogFont(10, stretch)));
    for (QLabel *label : {m_productName, m_version, m_copyright, m_label1, m_label2})
        label->adjustSize();
    m_comments->resize(commentsWidth, m_comments->heightForWidth(commentsWidth));
}

bool TfrmAboutForm::textsFit() const
{
    // Inside the groove with a little room before its right side, clear of
    // each other, and no word of the address wider than its label.
    const QRect inside = m_panel1->contentsRect().marginsRemoved(QMargins(0, 0, 2, 0));
    const QLabel *const labels[] = {m_programIcon, m_productName, m_version, m_copyright,
                                    m_comments,    m_label1,      m_label2};
    for (auto one = std::begin(labels); one != std::end(labels); ++one) {
        if (!inside.contains((*one)->geometry()))
            return false;
        for (auto other = std::next(one); other != std::end(labels); ++other) {
            if ((*one)->geometry().intersects((*other)->geometry()))
                return false;
        }
    }
    return m_comments->minimumSizeHint().width() <= commentsWidth;
}

void TfrmAboutForm::centreOnScreen()
{
    ScreenCentre::place(*this, parentWidget());
}

} // namespace glossmere
