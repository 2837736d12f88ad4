// Every text that the engine, vastrel-convert, the window and the GDAL
// driver tell people: failures, warnings, log lines and the pieces they are made of,
// one entry each (the texts are in messages.cpp). They are Japanese, but
// for the command line's usage errors, which are English as its help is.
// A text's slots, "{}", take the values MessageText is given, in order; a
// value is UTF-8 text or a whole number. The same event is told through the
// same entry wherever it is seen. The header depends on nothing else of the
// engine: the driver's files include it as they include GDAL's.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vastrel {

enum class Message {
  // Where a failure or a warning stands in the input.
  kLinePlace,
  kLineBeforeField,
  kPointNumberField,
  kPointXField,
  kPointYField,
  kPointHeightField,
  kLotNumberField,
  kLotTypeField,
  kVertexPointField,

  // The failed operation on a file; FileError puts the system's reason after it.
  kCannotOpen,
  kCannotRead,
  kCannotReread,
  kCannotCreate,
  kCannotWrite,
  kCannotReplace,
  kCannotRemove,
  kCannotSyncFolder,
  kCannotCompleteCommit,
  kCannotCopyInput,

  // The system's reasons.
  kFileNotFound,
  kInvalidName,
  kTooManyOpenFiles,
  kAccessDenied,
  kDiskFull,
  kFileTooLarge,
  kLinkLoop,
  kFileHeldOpen,
  kIoError,

  // The run's failures.
  kRunUnderWay,
  kInputNameEmpty,
  kOutputNameEmpty,
  kOutputNameNoFile,
  kOutputFolderMissing,
  kOutputNotFolder,
  kInputIsFolder,
  kInputIsOutput,
  kInputChanged,
  kCannotCopyInputToTemporary,
  kLineTooLong,
  kNotSima,
  kNotSimaXml,
  kNotSimaOddCode,
  kNotInteger,
  kNotFloat,
  kFloatOverflow,
  kPointNumberOutOfRange,
  kOutOfMemory,
  kShapeFileLimit,
  kTemporaryReplaced,
  kOldLeftAt,
  kOldReplaced,
  kFolderBusy,
  kFolderBusyWaiting,
  kFolderUnlocked,
  kCommitCompleted,
  kCommitUndone,

  // Coordinate systems.
  kZoneOutOfRange,
  kUnknownEpsgCode,
  kNotPlaneSystem,
  kNotEsriWritable,
  kNoProjOnWindows,
  kProjNotInitialized,
  kProjNotLoaded,
  kProjLacks,
  kGeographicSystem,
  kGeocentricSystem,
  kVerticalSystem,
  kCompoundSystem,
  kOtherNonPlaneSystem,

  // Warnings.
  kWarning,
  kMoreWarnings,
  kValueCut,
  kUndefinedPoint,
  kFewVertices,
  kPointDefinedAgain,
  kLotNotEndedAtEnd,
  kLotNotEndedByNextLot,
  kOutsideLot,
  kOddRecordCodes,
  kCodeInLowerCase,
  kBlankBeforeCode,
  kTabAfterCode,
  kReplacedCharacters,
  kNoPointsNorLots,
  kMarkBeforeShiftJis,
  kMaybeEucJp,
  kCommaInHeight,
  kEmptyHeights,

  // The run's log.
  kPolygonCount,
  kPolylineCount,
  kPointCount,
  kFinished,

  // The window's log lines, notice and question.
  kWindowReady,
  kLogInput,
  kLogOutput,
  kLogSystem,
  kLogNoSystem,
  kLogEncoding,
  kLogError,
  kMapKept,
  kWarningsNotShown,
  kWaitingForRun,
  kConverted,
  kConvertedWithWarnings,
  kAskOverwrite,
  // A batch of files in the window.
  kFileList,
  kNoSimaFiles,
  kEmptyOutputFolder,
  kBatchSummary,
  kBatchStopped,
  kBatchWarnings,

  // Interruptions, as "{} を受けましたが" names them.
  kSignal,
  kConsoleEvent,

  // vastrel-convert and the window's programs.
  kStandardInput,
  kInterruptDeferred,
  kLogNotWritten,
  kNoDisplay,

  // vastrel-convert's usage errors (English).
  kUnknownOption,
  kOptionNeedsValue,
  kZoneValue,
  kDatumValue,
  kSrsValue,
  kEncodingValue,
  kZoneWithSrs,
  kDatumWithoutZone,
  kNameCount,
  kOutputIsStandardOutput,
  kBatchWithoutInput,
  kBatchStandardInput,
  kBatchOutputClash,

  // vastrel-convert's batch.
  kBatchInputFolderUnread,
  kBatchSummaryFailed,
  kBatchInterrupted,
  kBatchNoneConverted,
  kBatchProgress,

  // The window's map: a written layer's table read back, and a site that
  // the chosen zone puts outside Japan.
  kTableDamaged,
  kNoTableRecord,
  kOutsideJapan,

  // The GDAL driver's.
  kZoneOption,
  kDatumOption,
  kSrsOption,
  kEncodingOption,
  kZoneOptionWithSrs,
  kDatumOptionWithoutZone,
  kSidecarNotPlane,
  kChangedSinceOpened,
  kUnknownFailure,
};

// A slot's value: text as it is, a whole number in decimal.
struct MessageValue {
  MessageValue(std::string_view value) : text(value) {}
  MessageValue(const std::string& value) : text(value) {}
  MessageValue(const char* value) : text(value) {}
  template <std::integral Number>
  MessageValue(Number number) : text(std::to_string(number)) {}

  std::string text;
};

// The text of `message`, its slots filled with `values` in order.
std::string MessageText(Message message, std::initializer_list<MessageValue> values = {});

}  // namespace vastrel
