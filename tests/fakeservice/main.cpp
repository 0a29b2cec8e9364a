// tessivo-fakeservice: the fake outside servers as a program, for the local
// demo and for trying the client by hand. Runs until SIGINT or SIGTERM.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <csignal>
#include <cstdio>

#include "fakeservice/FakeService.h"

namespace {

// Cuts at the first "=", so the value may hold more of them: "/a=200:x=1" gives "/a" and
// "200:x=1". A missing "=" and an empty path are both refused.
bool splitAssignment(const QString& text, QString& path, QString& value) {
  const int eq = text.indexOf(QLatin1Char('='));
  if (eq <= 0) return false;
  path = text.left(eq);
  value = text.mid(eq + 1);
  return true;
}

// "STATUS:BODY"
bool parseAnswer(const QString& value, int& status, QByteArray& body) {
  const int colon = value.indexOf(QLatin1Char(':'));
  bool ok = false;
  // Without a colon left(-1) returns the whole text, so "200" would pass as a number; the test of
  // colon below is what refuses it.
  status = value.left(colon).toInt(&ok);
  if (colon < 0 || !ok) return false;
  // Only the first colon separates, so a JSON body keeps its own colons. An empty body is
  // accepted, as in "204:".
  body = value.mid(colon + 1).toUtf8();
  return true;
}

}  // namespace

// Reads the options, applies answers and then faults, starts the service and waits for a signal.
// The exit code is 2 for an argument that cannot be used, 1 when the start or writing the settings
// fails, and 0 after a stop signal.
int main(int argc, char** argv) {
  // Let sigwait() below receive the stop signals; the server threads inherit the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  // Has to come before anything that may start a thread. A thread with these signals unblocked
  // could receive one, and the default action would end the process without fake.stop().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Must exist before parser.process(app), which takes the arguments from it.
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tessivo-fakeservice"));
  // Gives the help text and the option defaults their values, so that both agree with what the
  // service uses by itself.
  const fakeservice::Options defaults;

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral(
          "Fake outside servers for Tessivo: the print service's REST interface with a sample catalogue,\n"
          "thumbnails, signed storage uploads, the signed version file and translation operation, the\n"
          "exchange rates and the rights script over HTTPS on 127.0.0.1 (CA made for the run), and a\n"
          "plain-HTTP connectivity probe.\n\n"
          "Demo account: user \"%1\", password \"%2\" (change with --user and --password).\n\n"
          "Faults (--fault PATH=FAULT, repeatable; probe paths are written probe:/):\n"
          "  silence        accept the request and send nothing\n"
          "  trickle:MS     send the answer's body one byte every MS milliseconds\n"
          "  drop           send the headers and half the body, then close\n"
          "  error          answer HTTP 500 with an HTML error page\n"
          "  close          close the connection without a byte\n"
          "  hold           send the header block, then nothing\n"
          "  a suffix *N    hits only the next N requests, e.g. silence*1\n"
          "A fault the fake cannot apply (a path that no request has) is refused at start.\n\n"
          "Answers (--answer PATH=STATUS:BODY or --answer-file PATH=STATUS:FILE) replace the path's own "
          "answer.\n\n"
          "Point the program at it: tessivo-fakeservice --settings /tmp/tessivo.ini, then\n"
          "TESSIVO_SETTINGS=/tmp/tessivo.ini Tessivo")
          .arg(defaults.user, defaults.password));
  parser.addHelpOption();
  const QCommandLineOption settingsOpt(QStringLiteral("settings"),
                                       QStringLiteral("Write the installation settings INI to <path>."),
                                       QStringLiteral("path"));
  const QCommandLineOption portOpt(
      QStringLiteral("port"), QStringLiteral("HTTPS port (default: any free one)."), QStringLiteral("port"));
  const QCommandLineOption probePortOpt(QStringLiteral("probe-port"),
                                        QStringLiteral("Plain-HTTP probe port (default: any free one)."),
                                        QStringLiteral("port"));
  const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Demo account user name."),
                                   QStringLiteral("name"), defaults.user);
  const QCommandLineOption passwordOpt(QStringLiteral("password"), QStringLiteral("Demo account password."),
                                       QStringLiteral("password"), defaults.password);
  const QCommandLineOption versionOpt(QStringLiteral("version-text"),
                                      QStringLiteral("Content of the published version file."),
                                      QStringLiteral("text"), defaults.versionText);
  const QCommandLineOption regionOpt(QStringLiteral("region"),
                                     QStringLiteral("Cloud region of the signed requests."),
                                     QStringLiteral("region"), defaults.region);
  const QCommandLineOption bucketOpt(QStringLiteral("bucket"), QStringLiteral("Bucket of the version file."),
                                     QStringLiteral("bucket"), defaults.bucket);
  const QCommandLineOption faultOpt(QStringLiteral("fault"), QStringLiteral("Inject a fault: PATH=FAULT."),
                                    QStringLiteral("path=fault"));
  const QCommandLineOption answerOpt(QStringLiteral("answer"),
                                     QStringLiteral("Fixed answer: PATH=STATUS:BODY."),
                                     QStringLiteral("path=status:body"));
  const QCommandLineOption answerFileOpt(QStringLiteral("answer-file"),
                                         QStringLiteral("Fixed answer from a file: PATH=STATUS:FILE."),
                                         QStringLiteral("path=status:file"));
  const QCommandLineOption catalogueOpt(QStringLiteral("generated-artworks"),
                                        QStringLiteral("Generated artworks after the twelve samples."),
                                        QStringLiteral("count"), QStringLiteral("480"));
  const QCommandLineOption countOnlyOpt(
      QStringLiteral("storage-counts-only"),
      QStringLiteral("Count the bytes of storage uploads and drop them instead of writing them to disk."));
  parser.addOptions({settingsOpt, portOpt, probePortOpt, userOpt, passwordOpt, versionOpt, regionOpt,
                     bucketOpt, faultOpt, answerOpt, answerFileOpt, catalogueOpt, countOnlyOpt});
  // Ends the program by itself for --help and for unknown options, so the code below sees only
  // options that were declared.
  parser.process(app);

  fakeservice::Options options;
  options.user = parser.value(userOpt);
  options.password = parser.value(passwordOpt);
  options.versionText = parser.value(versionOpt);
  options.region = parser.value(regionOpt);
  options.bucket = parser.value(bucketOpt);
  // An option left out reads as an empty string and converts to 0, which stands for the "any free
  // one" of the help text.
  options.port = quint16(parser.value(portOpt).toUInt());
  options.probePort = quint16(parser.value(probePortOpt).toUInt());
  // A negative count is raised to 0, and text that is no number converts to 0 as well.
  options.generatedArtworks = qMax(0, parser.value(catalogueOpt).toInt());
  // The option is worded the other way round from the field: giving it turns keeping the bodies
  // off.
  options.storageKeepsBodies = !parser.isSet(countOnlyOpt);

  // The options are complete at this point, as the service takes them in its constructor; answers
  // and faults are added to the object afterwards.
  fakeservice::FakeService fake(options);
  for (const QString& a : parser.values(answerOpt)) {
    QString path, value;
    int status = 0;
    QByteArray body;
    if (!splitAssignment(a, path, value) || !parseAnswer(value, status, body)) {
      fprintf(stderr, "Bad answer: %s\n", qPrintable(a));
      return 2;
    }
    fake.setAnswer(path, status, body);
  }
  for (const QString& a : parser.values(answerFileOpt)) {
    QString path, value;
    int status = 0;
    QByteArray fileName;
    // The same parser serves here, with the file name in the place of the body:
    // "/a=200:/tmp/x.json" gives status 200 and the name "/tmp/x.json".
    if (!splitAssignment(a, path, value) || !parseAnswer(value, status, fileName)) {
      fprintf(stderr, "Bad answer file: %s\n", qPrintable(a));
      return 2;
    }
    QFile file(QString::fromUtf8(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
      fprintf(stderr, "Cannot read %s\n", fileName.constData());
      return 2;
    }
    // The file is read once, at start, so editing it later does not change the answer of a running
    // service.
    fake.setAnswer(path, status, file.readAll());
  }

  // A fault passes three checks before it is set: its text must parse, faultProblem must accept
  // the pair of path and fault, and some request must have the path. Checking first gives a
  // message and exit code 2, where setFault would throw std::invalid_argument for a pair it
  // refuses.
  for (const QString& f : parser.values(faultOpt)) {
    QString path, faultText;
    fakeservice::Fault fault;
    if (!splitAssignment(f, path, faultText) || !fakeservice::parseFault(faultText, fault)) {
      fprintf(stderr, "Unknown fault: %s\n", qPrintable(f));
      return 2;
    }
    QString problem = fakeservice::faultProblem(path, fault);
    // After the answers: a path given one of its own is reached too.
    if (problem.isEmpty() && !fake.answersPath(path))
      problem = QStringLiteral("no request has the path \"%1\"").arg(path);
    if (!problem.isEmpty()) {
      fprintf(stderr, "Fault cannot be applied: %s: %s\n", qPrintable(f), qPrintable(problem));
      return 2;
    }
    fake.setFault(path, fault);
  }
  QString error;
  // Comes after all answers and faults, so the first request already meets them.
  if (!fake.start(&error)) {
    fprintf(stderr, "The fake service did not start: %s\n", qPrintable(error));
    return 1;
  }
  const QString settings = parser.value(settingsOpt);
  // Written after the start, because a port left to the system is only known once the service
  // listens. Without --settings no file is written.
  if (!settings.isEmpty() && !fake.settingsIni(settings)) {
    fprintf(stderr, "Cannot write %s\n", qPrintable(settings));
    return 1;
  }
  printf("Tessivo fake service on %s, probe on %s\n", qPrintable(fake.baseUrl()),
         qPrintable(fake.probeUrl()));
  printf("Demo account: user \"%s\", password \"%s\"\n", qPrintable(options.user),
         qPrintable(options.password));
  if (!settings.isEmpty()) printf("Settings: %s\n", qPrintable(settings));
  printf("Ready. Stop with Ctrl+C.\n");
  // When the output goes to a pipe it is buffered, and the program now blocks in sigwait. Without
  // the flush a reader that waits for "Ready.", as the tests do, would not see it.
  fflush(stdout);

  int signal = 0;
  // Blocks the main thread until one of the signals masked at the top of main arrives. No Qt event
  // loop runs in this thread meanwhile.
  sigwait(&stopSignals, &signal);
  // Reached only through the signal, so that a stop by Ctrl+C or SIGTERM is an orderly one with
  // exit code 0.
  fake.stop();
  return 0;
}
