# Headers that nearly every translation unit pulls in, parsed once per target
# instead of once per file: the Qt classes the library and its screens use
# everywhere, the coroutine types, and the JSON library. Only headers from
# outside the project go here, so editing our own headers never invalidates
# the precompiled header.
set(KV_PRECOMPILED_HEADERS
  <algorithm> <functional> <memory> <optional> <string> <utility> <vector>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDebug> <QtCore/QDir> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUrl>
  <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>
  <QtWidgets/QApplication> <QtWidgets/QHBoxLayout> <QtWidgets/QLabel> <QtWidgets/QPushButton>
  <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>
  <QCoro/QCoroTask>
  <nlohmann/json.hpp>)

# The test programs add the test frameworks.
set(KV_TEST_PRECOMPILED_HEADERS
  ${KV_PRECOMPILED_HEADERS}
  <gtest/gtest.h> <QtCore/QTemporaryDir> <QtTest/QSignalSpy> <QtTest/QTest>)
