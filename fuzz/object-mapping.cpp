// Service responses as the catalogue client maps them: any bytes, read straight into records of
// every property type and nested key paths, must give records or a reading error, never a crash.
// With QVR_FUZZ_DIFFERENTIAL set, also stops where the reader and QJsonDocument disagree on
// whether a document is JSON.

#include "platform/net/JSONReader.h"
#include "platform/net/ObjectMapping.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdlib>

namespace {

class Record : public MappedObject {
public:
    void setText(const QString& v) { text = v; }
    void setWhole(std::optional<qint64> v) { whole = v; }
    void setNumber(std::optional<double> v) { number = v; }
    void setFlag(std::optional<bool> v) { flag = v; }
    void setDate(const QDateTime& v) { date = v; }

    QString text;
    std::optional<qint64> whole;
    std::optional<double> number;
    std::optional<bool> flag;
    QDateTime date;
};

const ObjectMapping& mapping() {
    static const std::shared_ptr<ObjectMapping> m = [] {
        auto made = ObjectMapping::mappingForClass<Record>(QStringLiteral("Record"));
        made->addAttributeMappingsFromArray({
            {"a", "text", &Record::setText},
            {"b", "whole", &Record::setWhole},
            {"c", "number", &Record::setNumber},
            {"d", "flag", &Record::setFlag},
            {"e", "date", &Record::setDate},
            {"n.a", "text", &Record::setText},
            {"n.m.b", "whole", &Record::setWhole},
            {"n", "text", &Record::setText},
        });
        made->setAssignsDefaultValueForMissingAttributes(true);
        return made;
    }();
    return *m;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    Error error;
    const auto objects = mapping().mapJSON(text, QString(), &error);
    if (objects && error)
        std::abort();
    mapping().mapJSON(text, QStringLiteral("n.m"), &error);
    Record record;
    mapping().mapAttributes(text, record);

    if (std::getenv("QVR_FUZZ_DIFFERENTIAL")) {
        JSONReader reader(text);
        const bool ours = reader.skipValue() && reader.atEnd();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &parseError);
        const bool theirs = parseError.error == QJsonParseError::NoError;
        const bool scalarTop = JSONReader(text).peek() == JSONReader::Next::Scalar;
        if (ours != theirs && !(ours && scalarTop))
            std::abort();
    }
    return 0;
}
