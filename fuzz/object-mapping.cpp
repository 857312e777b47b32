// Service responses as the catalogue client maps them: any bytes, read straight into records of
// every property type and nested key paths, must give records or a reading error, never a crash,
// and the mapping (at any key path) must refuse exactly what a plain walk of the document refuses.
// With QVR_FUZZ_DIFFERENTIAL set, also stops where the mapping and QJsonDocument disagree on
// whether a document is JSON.

#include "platform/net/ObjectMapping.h"
#include "platform/net/OnDemandDocument.h"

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

// QJsonDocument refuses a scalar alone; the mapping reads it (and maps nothing).
bool scalarAtTheTop(QByteArrayView text) {
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c != '{' && c != '[';
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    Error error;
    const auto objects = mapping().mapJSON(text, QString(), &error);
    if (objects && error)
        std::abort();
    Error keyPathError;
    mapping().mapJSON(text, QStringLiteral("n.m"), &keyPathError);
    if (bool(keyPathError) != bool(error))
        std::abort();
    Record record;
    mapping().mapAttributes(text, record);

    OnDemandDocument walked(text);
    const bool ours = walked.skip(walked.root(), 0) && walked.atEnd();
    if (ours == bool(error))
        std::abort();

    if (std::getenv("QVR_FUZZ_DIFFERENTIAL")) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &parseError);
        const bool theirs = parseError.error == QJsonParseError::NoError;
        if (ours != theirs && !(ours && scalarAtTheTop(text)))
            std::abort();
    }
    return 0;
}
