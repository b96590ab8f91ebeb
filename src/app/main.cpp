#include "glyphlist.h"
#include "mainform.h"
#include "widgetdialogs.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glossmere"));
    QApplication::setApplicationVersion(QStringLiteral("0.1"));
    QApplication::setWindowIcon(GlyphList::programIcon());

    WidgetDialogs dialogs;
    TfrmMainForm frmMainForm(dialogs, QApplication::arguments());
    dialogs.setParentWindow(&frmMainForm);
    frmMainForm.FormCreate();

    QDialog frmAboutForm(&frmMainForm); // replaced by the About window
    frmMainForm.setAboutForm(&frmAboutForm);

    frmMainForm.show();
    QApplication::exec();
    return 0;
}
