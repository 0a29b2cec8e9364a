# Fails when a file of the core library includes a widget header, anything
# of the application or main window, or a subsystem's window half. Run as
#   cmake -DSTAMP=<file> -DFILES=<a;b;...> -P CheckCoreIncludes.cmake
set(forbidden
  "#[ \t]*include[ \t]*[<\"](app|mainwindow)/"
  "#[ \t]*include[ \t]*[<\"][a-z]+/window/"
  "#[ \t]*include[ \t]*[<\"](QtWidgets/)?(QWidget|QApplication|QMainWindow|QDialog|QLabel|QPushButton|QLineEdit|QComboBox|QMessageBox|QFileDialog|QAbstractButton|QStyle)[ >\"]"
  "#[ \t]*include[ \t]*[<\"]QtWidgets"
  "#[ \t]*include[ \t]*[<\"]platform/(PopupMenu|Controls|Dialogs|ScrollingCanvas)\\.h")
set(failures "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    foreach(pattern IN LISTS forbidden)
      if(line MATCHES "${pattern}")
        string(APPEND failures "  ${file}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "The core library may not include widgets, app/, mainwindow/ or window/ code:\n${failures}")
endif()
file(WRITE "${STAMP}" "ok\n")
