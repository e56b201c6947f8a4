#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>
#include <functional>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;

// "Linked Objects": the four files linked to a quote, each with its path, a preview (the picture
// itself, or the icon of its file type) and its type and size.
class frmPhotographs : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSlots = 4;

    // `status` shows a text in the quote editor's status bar and gives back the one it replaced.
    frmPhotographs(Prompter& prompter, std::function<QString(const QString&)> status,
                   QWidget* parent = nullptr);

    bool Cancelled = false;

    // Puts the path in the slot's box, with its preview and details.
    void LinkObject(int slot, const QString& path);
    // Empties the slot's box, preview and details.
    void ClearObject(int slot);
    QString ObjectPath(int slot) const;

    // "Select Object To Link": the chosen file, or empty when cancelled.
    static QString SelectObjectToLink();

    // The file's picture when it is in an image format the program reads, otherwise the icon of
    // its type; a null pixmap (and a message) when there is neither.
    QPixmap GetPictureOrIconAsImage(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    struct Slot {
        QLabel* imgPicture;
        QLineEdit* txtPhotographFilename;
        QPushButton* cmdBrowse;
        QPushButton* cmdUpdate;
        QPushButton* cmdClear;
        QLabel* lblAttachmentDetails;
    };
    void ShowPreview(int slot, const QString& path);
    void EnableButtons(int slot);
    void cmdBrowse_Click(int slot);
    void cmdUpdate_Click(int slot);
    void cmdClear_Click(int slot);

    Prompter& m_prompter;
    std::function<QString(const QString&)> m_status;
    std::array<Slot, kSlots> m_slots;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
};
