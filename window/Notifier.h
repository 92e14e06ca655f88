#pragma once

#include <QObject>
#include <QString>

#include <map>

// Tells the desktop what a run wrote, through the freedesktop notification service, with an action
// that opens the folder. Where no such service runs, nothing is shown and nothing fails.
class TNotifier : public QObject {
    Q_OBJECT

  public:
    explicit TNotifier(QObject* parent = nullptr);

    // A notification with summary, whose action opens folder.
    void Notify(const QString& summary, const QString& folder);

  private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

  private:
    // The folder of each notification the service still shows.
    std::map<uint, QString> FFolders;
};
