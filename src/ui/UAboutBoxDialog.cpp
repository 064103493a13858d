/*
 * Builds the modal about window from the texts a caller has put into TAboutBoxDialog. The
 * TAboutBox constructor stacks empty labels above an OK button; Execute then fills them, so the
 * strings must be set before it is called. The link kind decides, through LinkTarget, whether the
 * last label stays plain text or becomes a link that the desktop opens.
 */
#include "ui/UAboutBoxDialog.h"

#include "ui/UUserPrompts.h"
#include "ui/UVersionLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QStyle>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto *layout = new QVBoxLayout(this);
    auto named = [this](QLabel *label, const char *name) {
        label->setObjectName(QLatin1String(name));
        return label;
    };
    ProgramIcon = named(new QLabel(this), "ProgramIcon");
    // Without an application icon the style's computer icon stands in, so the picture is not left
    // blank.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                           : QApplication::windowIcon();
    ProgramIcon->setPixmap(icon.pixmap(48, 48));
    ProductName = named(new QLabel(this), "ProductName");
    VersionLabel1 = new TVersionLabel(this);
    VersionLabel1->setObjectName(QStringLiteral("VersionLabel1"));
    Copyright = named(new QLabel(this), "Copyright");
    Comments = named(new QLabel(this), "Comments");
    HyperType = named(new QLabel(this), "HyperType");
    HyperLink1 = named(new QLabel(this), "HyperLink1");
    for (QWidget *w : {static_cast<QWidget *>(ProgramIcon), static_cast<QWidget *>(ProductName),
                       static_cast<QWidget *>(VersionLabel1), static_cast<QWidget *>(Copyright),
                       static_cast<QWidget *>(Comments), static_cast<QWidget *>(HyperType),
                       static_cast<QWidget *>(HyperLink1)})
        layout->addWidget(w);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QString TAboutBoxDialog::ProductCaption(const QString &productName)
{
    // The processor family the program was built for, as the platform names it ("x86_64").
    return productName + QStringLiteral(" (") + QSysInfo::buildCpuArchitecture() + QLatin1Char(')');
}

QString TAboutBoxDialog::LinkTarget(const QString &kind, const QString &link)
{
    // Kinds are compared exactly, colon and letter case included: "homepage:" gives an empty
    // target, and Execute then leaves the link as plain text.
    if (kind == QStringLiteral("Homepage:")) return link;
    if (kind == QStringLiteral("Support:")) return QStringLiteral("mailto:") + link;
    return QString();
}

void TAboutBoxDialog::Execute(QWidget *parent)
{
    TAboutBox form(parent);
    form.ProductName->setText(ProductCaption(ProductName));
    form.Copyright->setText(Copyright);
    form.Comments->setText(Comments);
    form.HyperType->setText(LinkKind);
    form.HyperLink1->setText(Link);
    const QString target = LinkTarget(LinkKind, Link);
    if (!target.isEmpty()) {
        form.HyperLink1->setCursor(Qt::PointingHandCursor);
        QObject::connect(form.HyperLink1, &QLabel::linkActivated, &form,
                         [target] { QDesktopServices::openUrl(QUrl(target)); });
        // QLabel emits linkActivated only for an anchor, so this replaces the plain text set
        // above. The href is a mere marker; a click opens the captured target instead. Escaping
        // keeps characters such as & or < in the link from being read as markup.
        form.HyperLink1->setText(QStringLiteral("<a href=\"link\">") + Link.toHtmlEscaped() + QStringLiteral("</a>"));
    }
    TUserPrompts::ExecDialog(form);
}
