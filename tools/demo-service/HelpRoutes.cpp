/*
 * Serves the help texts from a table compiled into the program. The route's handler turns the
 * whole table into JSON anew for each request and keeps no state, so a change to the table is all
 * that a new question needs.
 */
#include "tools/demo-service/HelpRoutes.h"

#include "tools/demo-service/DemoService.h"

#include <QJsonArray>
#include <QJsonObject>

namespace HelpRoutes {

namespace {

struct Question {
    const char* question;
    // An initializer_list does not own its elements. Here they live as long as the static table
    // they are written in; a Question filled from a list inside a function would be left pointing
    // at dead storage.
    std::initializer_list<const char*> paragraphs;
};

// The order here is the order in the document. The strings are read as UTF-8.
const Question questions[] = {
    {"What do I need to watch QVR Play?",
     {"A tablet or computer with an internet connection of at least 2 Mbit/s.",
      "Most episodes are free to watch. Live channels and some series need an account with a "
      "running subscription."}},
    {"How do I log in?",
     {"Open Settings and choose Account. Enter the e-mail address and password of your QVR "
      "account and tap Log in.",
      "If you have no account yet, follow the link below the form to register."}},
    {"Why does a programme say it is not available?",
     {"Each episode can be watched for a limited period after it was broadcast. The details "
      "screen shows how long an episode stays available.",
      "Some programmes may only be shown live, for reasons of broadcasting rights."}},
    {"How do I turn subtitles on or change the audio language?",
     {"While a programme plays, tap the picture to show the controls.",
      "Tap the subtitles button to choose a language or to switch subtitles off, and the audio "
      "button to choose the spoken language. Not every programme has several languages."}},
    {"Why are there advertisements on the live channels?",
     {"The live channels show the same advertising breaks as on television. Episodes watched "
      "on demand have no breaks."}},
    {"The picture stops or looks blurred. What can I do?",
     {"The quality adapts to the speed of your connection. Close other apps that use the "
      "network, or move closer to your wireless router.",
      "If the problem stays, log out and in again, or restart the app."}},
    {"How do I cancel my subscription?",
     {"A subscription renews at the end of each period until you cancel it. You can cancel it "
      "at any time in your account on our web site; it then ends at the end of the period you "
      "have paid for."}},
    {"How do I contact customer service?",
     {"Tap Contact us in the settings menu. Customer service answers every day from 8:00 "
      "to 22:00."}},
};

// Paragraphs become numbered keys instead of an array: a question with two paragraphs gives an
// object with "question", "answerpara1" and "answerpara2".
QJsonObject helpDocument() {
    QJsonArray items;
    for (const Question& q : questions) {
        QJsonObject item{{QStringLiteral("question"), QString::fromUtf8(q.question)}};
        // Starts again at 1 for each question and has no gaps, so a reader can count up until a
        // key is absent.
        int number = 1;
        for (const char* paragraph : q.paragraphs)
            item.insert(QStringLiteral("answerpara%1").arg(number++), QString::fromUtf8(paragraph));
        items.append(item);
    }
    return QJsonObject{{QStringLiteral("helpText"), items}};
}

} // namespace

void install(DemoService& service) {
    service.server().route(QStringLiteral("/help/helptext.json"), QHttpServerRequest::Method::Get,
                           [] { return DemoService::json(helpDocument()); });
}

} // namespace HelpRoutes
