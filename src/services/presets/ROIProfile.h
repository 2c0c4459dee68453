#pragma once

#include "common/Expected.h"
#include "common/Json.h"
#include "recognition/types/OCRROIConfig.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace quorvel {

// A named, saved region configuration that the user can apply again later.
struct ROIProfile {
    // A new one is drawn on every save.
    QUuid id;
    QString name;
    OCRROIConfig config;
    // The file, inside the presets folder, this preset was listed from; empty for
    // a preset that was not read from a file. Not written, not compared: loading a
    // listed preset reads this file, even when its inner name differs.
    QString fileName;

    // {"id": upper-case 36-character UUID, "name", "config"}
    Json::Value toJson() const;
    // All three keys are required; the id may be in either case; a rectangle with
    // a number that is not finite makes the preset undecodable.
    static ROIProfile fromJson(const Json::Value &value);

    // Compact JSON, as preset files hold it.
    Expected<QByteArray> encode() const;
    static Expected<ROIProfile> decode(const QByteArray &bytes);

    // id, then name, then config.
    friend bool operator==(const ROIProfile &a, const ROIProfile &b)
    {
        return a.id == b.id && a.name == b.name && a.config == b.config;
    }
};

} // namespace quorvel
