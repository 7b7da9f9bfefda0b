#pragma once
// Declarations of the Qt controls the windows hold by pointer, so that a window's header names them
// without including their definitions.
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
