// The password of a private table: the prompt the client window opens when a
// server asks for one, and the store of passwords the user chose to keep.
#pragma once

#include "U_Sitzung.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;

// Kept passwords, per server, in a settings file of their own that only the
// user may read. Base64 keeps a secret from being read at a glance; it is no
// encryption.
class TPasswortAblage : public TSitzung::TPasswortSpeicher {
public:
    // Empty: the user's own settings folder.
    explicit TPasswortAblage(QString FileName = {});
    std::optional<std::string> Load(const std::string& Server) override;
    void Save(const std::string& Server, const std::string& Secret) override;
    void Forget(const std::string& Server) override;
    const QString& FileName() const { return FFileName; }

private:
    void Restrict() const;
    QString FFileName;
};

// Asks for the password without a nested event loop: open(), then one of the
// two callbacks.
class TPasswortDialog : public QDialog {
    Q_OBJECT

public:
    TPasswortDialog(const QString& Server, bool Wrong, QWidget* Parent);

    // Secret in wire bytes (Latin-1); Remember: the box was ticked.
    std::function<void(const std::string& Secret, bool Remember)> OnGiven;
    std::function<void()> OnCancelled;

    QLineEdit* E_Passwort;
    QCheckBox* C_Merken;
    QLabel* L_Fehler;

    void done(int Result) override;
};
