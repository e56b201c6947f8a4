/*
 * Builds the dialog that shows the files linked to a quote, with kSlots identical groups laid out
 * two per row. Each slot's state is simply the text in its filename box: LinkObject and
 * ClearObject set it along with the preview and details, and ObjectPath reads it back. A caller
 * fills the slots, runs the dialog and reads the paths unless Cancelled is set. The buttons'
 * handlers report progress through the status callback and restore the previous text when done.
 */
#include "photographs/frmPhotographs.h"

#include "core/FileHelpers.h"
#include "shell/OpenDocument.h"
#include "ui/DialogControls.h"
#include "ui/ErrorReporter.h"
#include "ui/FilePrompts.h"
#include "ui/Prompter.h"
#include "ui/ScrollableContent.h"

#include <QDir>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Module name passed to the error reporter.
const QString kModule = QStringLiteral("frmPhotographs");
// Side of the square preview label; pictures are scaled to fit inside it.
constexpr int kPreviewSize = 160;

// The object name carries the slot number, for example cmdBrowse2.
QPushButton* Button(const QString& name, int slot, const QString& caption, const QString& tip) {
    return makeButton(nullptr, name + QString::number(slot), caption, tip);
}

// The icon the desktop shows for the file's type.
QIcon AssociatedIcon(const QString& fileName) {
    // Tries the MIME type's specific theme icon, then its generic one, and falls back to the
    // platform's file icon provider.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName);
    for (const QString& name : {type.iconName(), type.genericIconName()}) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return QFileIconProvider().icon(QFileInfo(fileName));
}
} // namespace

frmPhotographs::frmPhotographs(Prompter& prompter, std::function<QString(const QString&)> status,
                               QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_status(std::move(status)) {
    setObjectName(QStringLiteral("frmPhotographs"));
    setWindowTitle(QStringLiteral("Linked Objects"));

    auto* grid = new QGridLayout;
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = m_slots[i];
        s.imgPicture = new QLabel;
        s.imgPicture->setObjectName(QStringLiteral("imgPicture%1").arg(i));
        s.imgPicture->setFrameShape(QFrame::Box);
        s.imgPicture->setFixedSize(kPreviewSize, kPreviewSize);
        s.imgPicture->setAlignment(Qt::AlignCenter);
        // Routes mouse events on the preview to eventFilter, which opens the file on a
        // double-click.
        s.imgPicture->installEventFilter(this);
        s.txtPhotographFilename = new QLineEdit;
        s.txtPhotographFilename->setObjectName(QStringLiteral("txtPhotographFilename%1").arg(i));
        s.txtPhotographFilename->setToolTip(
            QDir::toNativeSeparators(QStringLiteral("Object path/filename")));
        s.cmdBrowse = Button(QStringLiteral("cmdBrowse"), i, QStringLiteral("..."),
                             QStringLiteral("Browse for object"));
        s.cmdUpdate = Button(
            QStringLiteral("cmdUpdate"), i, QStringLiteral("Update"),
            QDir::toNativeSeparators(QStringLiteral("Update/create")) +
                QStringLiteral(" object link and refresh Preview. Use when entering a filename "
                               "directly into the Filename textbox (e.g. after pasting a "
                               "filename from another application)"));
        s.cmdClear = Button(QStringLiteral("cmdClear"), i, QStringLiteral("Clear"),
                            QStringLiteral("Unlink and clear current object"));
        s.lblAttachmentDetails = new QLabel;
        s.lblAttachmentDetails->setObjectName(QStringLiteral("lblAttachmentDetails%1").arg(i));
        s.lblAttachmentDetails->setWordWrap(true);

        // The four slots look alike: each control is announced with its object's number.
        const QString object = QStringLiteral("Object %1 ").arg(i + 1);
        s.txtPhotographFilename->setAccessibleName(object + QStringLiteral("Filename"));
        s.cmdBrowse->setAccessibleName(object + QStringLiteral("Browse"));
        s.cmdUpdate->setAccessibleName(object + QStringLiteral("Update"));
        s.cmdClear->setAccessibleName(object + QStringLiteral("Clear"));
        auto* frame = new QGroupBox(QStringLiteral("Object %1 Preview").arg(i + 1));
        auto* box = new QVBoxLayout(frame);
        box->addWidget(s.imgPicture, 0, Qt::AlignHCenter);
        auto* file = new QHBoxLayout;
        file->addWidget(new QLabel(QStringLiteral("Filename")));
        file->addWidget(s.txtPhotographFilename, 1);
        file->addWidget(s.cmdBrowse);
        box->addLayout(file);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(s.cmdUpdate);
        buttons->addWidget(s.cmdClear);
        buttons->addStretch();
        box->addLayout(buttons);
        box->addWidget(s.lblAttachmentDetails);
        // Slots 0 and 1 fill the first row, slots 2 and 3 the second.
        grid->addWidget(frame, i / 2, i % 2);

        // textEdited fires only when the user types, not on setText, so LinkObject and ClearObject
        // refresh the buttons themselves.
        connect(s.txtPhotographFilename, &QLineEdit::textEdited, this,
                [this, i] { EnableButtons(i); });
        connect(s.cmdBrowse, &QPushButton::clicked, this, [this, i] { cmdBrowse_Click(i); });
        connect(s.cmdUpdate, &QPushButton::clicked, this, [this, i] { cmdUpdate_Click(i); });
        connect(s.cmdClear, &QPushButton::clicked, this, [this, i] { cmdClear_Click(i); });
    }

    cmdOk = new QPushButton(QStringLiteral("&OK"));
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setToolTip(QStringLiteral("Accept changes"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Discard changes"));
    // Keeps Enter going to OK even when Cancel has the focus.
    cmdCancel->setAutoDefault(false);
    auto* notes = new QLabel(QStringLiteral(
        "You can link up to four different objects to a quote, including photographs and picture "
        "files. When a quote is sent by Email, linked objects are automatically sent as "
        "attachments. Note that these documents are not stored in the Tavrin database. To save "
        "disk space Tavrin refers (links) to the objects using their path and filename."));
    notes->setWordWrap(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Double click on an object's preview to open it.")),
                      1);
    bottom->addWidget(cmdOk);
    bottom->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(notes);
    layout->addLayout(bottom);
    MakeContentScrollable(this, bottom);

    // Cancelled is reset here because only reject sets it, and Escape, the close button and Cancel
    // all go through reject.
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        Cancelled = false;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &frmPhotographs::reject);
    // Every box starts empty, so Update and Clear start disabled.
    for (int i = 0; i < kSlots; ++i)
        EnableButtons(i);
}

// slot must be 0 to kSlots - 1; std::array's operator[] does no bounds check.
void frmPhotographs::LinkObject(int slot, const QString& path) {
    m_slots[slot].txtPhotographFilename->setText(path);
    ShowPreview(slot, path);
    EnableButtons(slot);
}

void frmPhotographs::ClearObject(int slot) {
    Slot& s = m_slots[slot];
    s.txtPhotographFilename->clear();
    s.imgPicture->clear();
    s.lblAttachmentDetails->clear();
    EnableButtons(slot);
}

// Returns whatever the box holds, including a path the user typed without pressing Update.
QString frmPhotographs::ObjectPath(int slot) const {
    return m_slots[slot].txtPhotographFilename->text();
}

QString frmPhotographs::SelectObjectToLink() {
    return OpenFile(QStringLiteral("Select Object To Link"),
                    QStringLiteral("All Files (*.*)|*|JPEG Files (*.JPG)|*.JPG|BMP Files "
                                   "(*.BMP)|*.BMP|GIF Files (*.GIF)|*.GIF"));
}

// The suffix is lowercased because QImageReader lists its formats in lowercase: for example,
// photo.JPG matches jpg. A 640 by 480 picture is scaled to 160 by 120. A readable suffix whose
// file fails to load falls through to the icon.
QPixmap frmPhotographs::GetPictureOrIconAsImage(const QString& fileName) {
    const QByteArray suffix = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (!suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix)) {
        QPixmap picture(fileName);
        if (!picture.isNull())
            return picture.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio,
                                  Qt::SmoothTransformation);
    }
    const QIcon icon = AssociatedIcon(fileName);
    // With no icon either, the user is told and a null pixmap clears the preview.
    if (icon.isNull()) {
        m_prompter.message({QStringLiteral("Icon for '") + QDir::toNativeSeparators(fileName) +
                                QStringLiteral("' is cannot be displayed."),
                            kProgramCaption, MsgIcon::Information});
        return QPixmap();
    }
    return icon.pixmap(64, 64);
}

void frmPhotographs::ShowPreview(int slot, const QString& path) {
    Slot& s = m_slots[slot];
    s.imgPicture->setPixmap(GetPictureOrIconAsImage(path));
    const QFileInfo info(path);
    // Details appear only for an existing regular file; any other path leaves them empty.
    s.lblAttachmentDetails->setText(
        info.isFile()
            ? QStringLiteral("File type: ") + GetExtensionName(path) + QStringLiteral(". Size: ") +
                  QString::number(info.size()) + QStringLiteral(" bytes")
            : QString());
}

void frmPhotographs::EnableButtons(int slot) {
    Slot& s = m_slots[slot];
    // Browse is never disabled; Update and Clear need a path in the box.
    const bool linked = !s.txtPhotographFilename->text().isEmpty();
    s.cmdUpdate->setEnabled(linked);
    s.cmdClear->setEnabled(linked);
}

void frmPhotographs::cmdBrowse_Click(int slot) {
    const QString path = SelectObjectToLink();
    // An empty path means the file dialog was cancelled, and the slot is left unchanged.
    if (path.isEmpty())
        return;
    m_slots[slot].lblAttachmentDetails->clear();
    const QString before = m_status(QStringLiteral("Creating link..."));
    LinkObject(slot, path);
    m_status(before);
}

// Applies a path typed or pasted into the box. The details are cleared first, so a path that is
// not a file leaves them empty and keeps the earlier picture.
void frmPhotographs::cmdUpdate_Click(int slot) {
    Slot& s = m_slots[slot];
    s.lblAttachmentDetails->clear();
    const QString path = s.txtPhotographFilename->text();
    if (path.isEmpty())
        return;
    // Picks the status text by whether a picture is already showing.
    const bool shown = !s.imgPicture->pixmap().isNull();
    const QString before =
        m_status(shown ? QStringLiteral("Creating link...") : QStringLiteral("Updating link..."));
    if (QFileInfo(path).isFile())
        ShowPreview(slot, path);
    else
        ReportNonCriticalError(kModule,
                               RuntimeError(53, QStringLiteral("File not found: '") +
                                                    QDir::toNativeSeparators(path) +
                                                    QLatin1Char('\'')),
                               QStringLiteral("cmdUpdate_Click:ErrorHandler"));
    m_status(before);
}

void frmPhotographs::cmdClear_Click(int slot) {
    const QString before = m_status(QStringLiteral("Removing link..."));
    ClearObject(slot);
    m_status(before);
}

bool frmPhotographs::eventFilter(QObject* watched, QEvent* event) {
    // Opens the slot's file on a double-click on its preview when the box has a path. The event is
    // still passed on to QDialog.
    if (event->type() == QEvent::MouseButtonDblClick)
        for (const Slot& s : m_slots)
            if (watched == s.imgPicture && !s.txtPhotographFilename->text().isEmpty())
                OpenDocument(s.txtPhotographFilename->text());
    return QDialog::eventFilter(watched, event);
}

// Brings every slot in line with its box before the dialog appears: empty boxes are fully cleared,
// so no stale picture or details remain.
void frmPhotographs::showEvent(QShowEvent* event) {
    for (int i = 0; i < kSlots; ++i)
        if (ObjectPath(i).isEmpty())
            ClearObject(i);
        else
            EnableButtons(i);
    QDialog::showEvent(event);
}

void frmPhotographs::reject() {
    // Set before the base class closes the dialog, so the caller sees it as soon as exec returns.
    Cancelled = true;
    QDialog::reject();
}
