/*
 * Answers every call of the face-terminal interface at once, without touching any device or
 * emitting any signal; the constructors are IFaceServer's own. Callers can test isAvailable first,
 * or read kFaceNotAvailable as the reply of any request that returns an int.
 */
#pragma once

#include "terminals/face/IFaceServer.h"

namespace terminals {

// The face-terminal server of this build: there is none on this platform, so every request fails
// with kFaceNotAvailable and no event ever comes.
class UnavailableFaceServer final : public IFaceServer {
    Q_OBJECT
public:
    using IFaceServer::IFaceServer;

    bool isAvailable() const override { return false; }
    int start(int) override { return kFaceNotAvailable; }
    int stop() override { return kFaceNotAvailable; }
    // Returns an empty string rather than an error code, so callers must test the result for
    // emptiness to see the failed connection.
    QString connectDevice(const QString &, int, const QString &, const QString &) override { return QString(); }
    // No device ever counts as connected, whatever key is passed.
    bool isConnected(const QString &) override { return false; }
    int disconnectDevice(const QString &) override { return kFaceNotAvailable; }
    // The last-error query gets kFaceNotAvailable too, so the code reads the same whether taken
    // from a call's result or asked for afterwards.
    int lastError(const QString &) override { return kFaceNotAvailable; }
    int setDeviceTime(const QString &, int, const QString &, int, const QString &) override { return kFaceNotAvailable; }
    int deleteRecords(const QString &, const QString &) override { return kFaceNotAvailable; }
    int deleteAllUsers(const QString &) override { return kFaceNotAvailable; }
    int readRecords(const QString &, const QString &, const QString &, bool) override { return kFaceNotAvailable; }
    int listUsers(const QString &) override { return kFaceNotAvailable; }
    int getUserFeature(const QString &, qint64, int) override { return kFaceNotAvailable; }
    int deleteUser(const QString &, qint64, int) override { return kFaceNotAvailable; }
    int addUser(const QString &, const FaceUser &) override { return kFaceNotAvailable; }
    int addUserWithFeature(const QString &, const FaceUser &, const QString &) override { return kFaceNotAvailable; }
    int getDeviceInfo(const QString &) override { return kFaceNotAvailable; }
    int getStorage(const QString &) override { return kFaceNotAvailable; }
    int getRecogThreshold(const QString &) override { return kFaceNotAvailable; }
    int getAdminPassword(const QString &, int) override { return kFaceNotAvailable; }
    int setRecogThreshold(const QString &, int, int, int) override { return kFaceNotAvailable; }
    int setAdminPassword(const QString &, int, const QString &) override { return kFaceNotAvailable; }
};

} // namespace terminals
