/*
 * Holds the wording of the program's messages and puts values into it. TextOf maps a Message to
 * its fixed text, in which each {} marks a place for a value; MessageText copies that text and
 * fills the places from left to right. Some texts are whole sentences, others are fragments that
 * begin with a particle, a comma or a line break and so need text before them. The errors about
 * command-line arguments are in English, the rest in Japanese.
 */
#include "engine/messages.h"

namespace vastrel {
namespace {

// The views point at string literals, so they stay valid for the whole run. There is no default
// case: a compiler can then warn of an enumerator that has no text.
std::string_view TextOf(Message message) {
  switch (message) {
    // Ends in a colon and a space, to stand before a complete message; the next one ends in a
    // space alone, to run on into a field name, as in "12 行目 A01 の X".
    case Message::kLinePlace:
      return "{} 行目: ";
    case Message::kLineBeforeField:
      return "{} 行目 ";
    case Message::kPointNumberField:
      return "A01 の点番号";
    case Message::kPointXField:
      return "A01 の X";
    case Message::kPointYField:
      return "A01 の Y";
    case Message::kPointHeightField:
      return "A01 の Z";
    case Message::kLotNumberField:
      return "D00 の画地番号";
    case Message::kLotTypeField:
      return "D00 の画地タイプ";
    case Message::kVertexPointField:
      return "B01 の点番号";

    case Message::kCannotOpen:
      return "{} を開けません";
    case Message::kCannotRead:
      return "{} を読み込めません";
    case Message::kCannotReread:
      return "{} を読み直せません";
    case Message::kCannotCreate:
      return "{} を作成できません";
    case Message::kCannotWrite:
      return "{} に書き込めません";
    case Message::kCannotReplace:
      return "{} を置き換えられません";
    case Message::kCannotRemove:
      return "{} を削除できません";
    case Message::kCannotSyncFolder:
      return "{} の変更をディスクに書き込めません";
    case Message::kCannotCompleteCommit:
      return "{} の中断された置き換えを完了できません";
    case Message::kCannotCopyInput:
      return "{} に入力の写しを作成できません";

    case Message::kFileNotFound:
      return "ファイルが見つかりません";
    case Message::kInvalidName:
      return "不正なファイル名です";
    case Message::kTooManyOpenFiles:
      return "オープンしたファイルが多すぎます";
    case Message::kAccessDenied:
      return "ファイルへのアクセスが拒否されました";
    case Message::kDiskFull:
      return "ディスクがいっぱいです";
    case Message::kFileTooLarge:
      return "ファイルの大きさの上限を超えます";
    case Message::kLinkLoop:
      return "シンボリックリンクをたどれません";
    case Message::kFileHeldOpen:
      return "ほかのプログラムがファイルを開いています (QGIS などで開いていれば閉じてください)";
    case Message::kIoError:
      return "I/O エラー ({})";

    case Message::kRunUnderWay:
      return "変換を実行中です";
    case Message::kInputNameEmpty:
      return "入力ファイル名が空です";
    case Message::kOutputNameEmpty:
      return "出力ファイル名が空です";
    case Message::kOutputNameNoFile:
      return "出力ファイル名 '{}' はファイルを指していません";
    case Message::kOutputFolderMissing:
      return "出力先のフォルダ {} がありません";
    case Message::kOutputNotFolder:
      return "出力先 {} はフォルダではありません";
    case Message::kInputIsFolder:
      return "入力 {} はフォルダです";
    // Input first, output second: both are file names, so swapped values would still read well and
    // mislead.
    case Message::kInputIsOutput:
      return "入力ファイル {} は出力ファイル {} と同じファイルです";
    case Message::kInputChanged:
      return "入力ファイル {} が変換中に変更されました";
    case Message::kCannotCopyInputToTemporary:
      return "入力の写しを一時ファイルに書き込めません";
    case Message::kLineTooLong:
      return "行が長すぎます (1 GiB を超えています)";
    case Message::kNotSima:
      return "{} は SIMA ファイルではありません";
    case Message::kNotSimaXml:
      return "{} は SIMA ファイルではありません: XML です (JPGIS 形式の SIMA は読めません)";
    // Four values: file, line, code, and a phrase such as kBlankBeforeCode, which begins with a
    // particle and completes the sentence.
    case Message::kNotSimaOddCode:
      return "{} は SIMA ファイルではありません: {} 行目のレコードコード '{}' {}";
    case Message::kNotInteger:
      return "'{}' は整数ではありません";
    case Message::kNotFloat:
      return "'{}' は浮動小数点数ではありません";
    case Message::kFloatOverflow:
      return "浮動小数点数のオーバーフロー";
    case Message::kPointNumberOutOfRange:
      return "点番号 {} は範囲外です (1 から {} まで)";
    case Message::kOutOfMemory:
      return "メモリが足りません";
    case Message::kShapeFileLimit:
      return "{} に書き込めません: シェープファイルの 4 GiB の上限を超えます";
    case Message::kTemporaryReplaced:
      return "{} を置き換えられません: 一時ファイルが別のファイルに置き換えられています";
    // Begins with a semicolon, as does kOldReplaced, to follow another message; the values are the
    // old file and where it now lies.
    case Message::kOldLeftAt:
      return "; 元の {} は {} に残っています";
    case Message::kOldReplaced:
      return "; 元の {} は別のファイルに置き換えられました";
    case Message::kFolderBusy:
      return "出力先のフォルダ {} は別の変換が使用中です";
    case Message::kFolderBusyWaiting:
      return "出力先のフォルダ {} は別の変換が使用中です: 終わるのを待ちます";
    case Message::kFolderUnlocked:
      return "出力先のフォルダ {} はロックできません: "
             "同じフォルダへの変換を同時に行わないでください";
    case Message::kCommitCompleted:
      return "前回中断された {} への出力の置き換えを完了しました";
    case Message::kCommitUndone:
      return "前回中断された {} への出力の置き換えを取り消しました";

    // The range 1 to 19 is spelled out here and again in kZoneValue and kZoneOption; the three
    // must agree.
    case Message::kZoneOutOfRange:
      return "系の番号 {} は 1 から 19 の範囲にありません";
    case Message::kUnknownEpsgCode:
      return "{} は PROJ の座標系データベースにありません";
    case Message::kNotPlaneSystem:
      return "{} は平面直角座標の座標系ではありません";
    case Message::kNotEsriWritable:
      return "{} は ESRI 形式の .prj に書けません";
    case Message::kNoProjOnWindows:
      return "{} は Windows 版では使えません: --srs で平面直角座標系のほかの座標系を使うには"
             " Linux 版の PROJ が必要です (平面直角座標系は --zone と --datum で指定できます)";
    case Message::kProjNotInitialized:
      return "PROJ を初期化できません";
    case Message::kProjNotLoaded:
      return "PROJ のライブラリを読み込めません: {}";
    case Message::kProjLacks:
      return "PROJ のライブラリに {} がありません";
    case Message::kGeographicSystem:
      return "地理座標系";
    case Message::kGeocentricSystem:
      return "地心座標系";
    case Message::kVerticalSystem:
      return "高さの座標系";
    case Message::kCompoundSystem:
      return "複合座標系";
    case Message::kOtherNonPlaneSystem:
      return "平面直角座標ではない座標系";

    case Message::kWarning:
      return "警告: ";
    case Message::kMoreWarnings:
      return "ほか {} 件の警告";
    case Message::kValueCut:
      return "列「{}」(幅 {}) に収まらない値 '{}' を切り詰めました";
    // States what AddLotVertex does: it warns and returns before the number is appended, so the
    // lot goes on without that vertex.
    case Message::kUndefinedPoint:
      return "点番号 {} の点は A01 で定義されていません: 画地の頂点から外しました";
    // Says nothing of leaving the lot out, because EndLot hands it to the sink after this warning.
    case Message::kFewVertices:
      return "画地番号 {} の閉じた画地は異なる頂点が 3 つ未満です";
    // Applies even to a lot that stands between the two definitions, since the first pass has
    // stored every point before the second looks up a vertex.
    case Message::kPointDefinedAgain:
      return "点番号 {} の点は 2 度目の定義です: 画地には後の定義を使います";
    // This text and the next tell apart the two ways a lot stays open: the input ends, or a
    // further "D00" comes. Both can say that the lot is not written, as only EndLot calls AddLot.
    case Message::kLotNotEndedAtEnd:
      return "画地番号 {} の画地 '{}' は D99 で閉じられないまま入力が終わりました: "
             "書き出していません";
    case Message::kLotNotEndedByNextLot:
      return "画地番号 {} の画地 '{}' は D99 で閉じられないまま次の D00 が来ました: "
             "書き出していません";
    // The value is the record code, "B01" or "D99". No skipping is claimed: both records still
    // take effect outside a lot.
    case Message::kOutsideLot:
      return "{} が画地の外 (最初の D00 の前か D99 の後) にあります";
    case Message::kOddRecordCodes:
      return "レコードコード '{}' {}: 知らないレコードとして読み飛ばしました "
             "(この行を含めて {} 行)";
    case Message::kCodeInLowerCase:
      return "に小文字があります";
    case Message::kBlankBeforeCode:
      return "の前に空白があります";
    case Message::kTabAfterCode:
      return "の後がコンマでなくタブです";
    case Message::kReplacedCharacters:
      return "Shift_JIS (コードページ 932) にない文字 {} を 〓 にしました";
    case Message::kNoPointsNorLots:
      return "入力に点 (A01) も画地 (D00, B01, D99) もありません";
    case Message::kMarkBeforeShiftJis:
      return "UTF-8 のバイト順マークで始まるファイルですが、この行は UTF-8 でなく Shift_JIS です: "
             "ファイル全体を Shift_JIS として読みました";
    // Adjacent literals join without a gap, so the spaces between words have to stand inside the
    // quotes. The option's value is spelled as kEncodingValue lists it, so that a user can type
    // it.
    case Message::kMaybeEucJp:
      return "Shift_JIS として読むとありえない文字の並びがあります: EUC-JP "
             "のファイルかもしれません "
             "(EUC-JP として読むには、文字コードに EUC-JP を選ぶか --encoding euc-jp "
             "を付けてください)";
    // With a decimal comma, a height of 12,345 is cut into the fields 12 and 345; Z is read as 12,
    // and the text quotes both fields.
    case Message::kCommaInHeight:
      return "A01 の Z と次の欄が '{}' です: カンマが小数点かもしれません "
             "(Z は次の欄を入れずに読みました。この行を含めて {} 行)";
    case Message::kEmptyHeights:
      return "A01 の Z が空です: Z は 0 としました (この行を含めて {} 点)";

    case Message::kPolygonCount:
      return "画地面数:{}";
    case Message::kPolylineCount:
      return "画地線数:{}";
    case Message::kPointCount:
      return "座標データ数:{}";
    case Message::kFinished:
      return "終了";

    case Message::kWindowReady:
      return "開始";
    case Message::kLogInput:
      return "開始: {}";
    case Message::kLogOutput:
      return "出力: {}";
    case Message::kLogSystem:
      return "座標系: {}, {}";
    // Has its own text, since kLogSystem without values would leave a bare comma.
    case Message::kLogNoSystem:
      return "座標系: なし (.prj なし)";
    case Message::kLogEncoding:
      return "文字コード: {}";
    case Message::kLogError:
      return "エラー: {}";
    case Message::kMapKept:
      return "地図は前回の結果のままです";
    case Message::kWarningsNotShown:
      return "警告はほかに {} 件あります";
    case Message::kWaitingForRun:
      return "変換の終了を待っています…";
    case Message::kConverted:
      return "変換終了";
    case Message::kConvertedWithWarnings:
      return "変換終了\n警告 {} 件 (ログを参照)";
    case Message::kAskOverwrite:
      return "既存の {} を上書きしますか";
    // A first name and the number of further ones: three files give the first name and 2.
    case Message::kFileList:
      return "{} ほか {} 件";
    case Message::kNoSimaFiles:
      return "{} に SIMA ファイル (*.sim) がありません";
    case Message::kEmptyOutputFolder:
      return "出力フォルダ名が空です";
    case Message::kBatchSummary:
      return "{} 件: {} 件変換、{} 件エラー";
    // Begins with a comma, to follow kBatchSummary: 10 files with 7 converted, 2 failed and 1
    // stopped give "10 件: 7 件変換、2 件エラー、1 件中止".
    case Message::kBatchStopped:
      return "、{} 件中止";
    case Message::kBatchWarnings:
      return "\n警告 {} 件 (ログを参照)";

    // The prefix SIG is in the text, so the value is the rest of the name: INT gives SIGINT.
    case Message::kSignal:
      return "シグナル SIG{}";
    case Message::kConsoleEvent:
      return "コンソールの {}";

    case Message::kStandardInput:
      return "標準入力";
    case Message::kInterruptDeferred:
      return "{} を受けましたが、出力の置き換えが始まっていたため最後まで行いました";
    case Message::kLogNotWritten:
      return "変換は終わりましたが、ログを標準出力に書き込めません: {}";
    case Message::kNoDisplay:
      return "画面に接続できません (DISPLAY も WAYLAND_DISPLAY もありません)。"
             "コマンドラインでは vastrel-convert で変換できます";

    case Message::kUnknownOption:
      return "unknown option '{}'";
    case Message::kOptionNeedsValue:
      return "option '{}' needs a value";
    case Message::kZoneValue:
      return "--zone takes a zone from 1 to 19, not '{}'";
    case Message::kDatumValue:
      return "--datum takes jgd2011, jgd2000 or tokyo, not '{}'";
    case Message::kSrsValue:
      return "--srs takes EPSG:CODE, not '{}'";
    case Message::kEncodingValue:
      return "--encoding takes shift_jis, utf-8, euc-jp or auto, not '{}'";
    case Message::kZoneWithSrs:
      return "--zone and --srs cannot be given together";
    case Message::kDatumWithoutZone:
      return "--datum needs --zone";
    case Message::kNameCount:
      return "expected two names, INPUT and OUTPUT, not {}";
    case Message::kOutputIsStandardOutput:
      return "OUTPUT cannot be '-': the layers are files";
    case Message::kBatchWithoutInput:
      return "--output-folder needs at least one INPUT file";
    case Message::kBatchStandardInput:
      return "INPUT cannot be '-' with --output-folder: each output is named after its input";
    case Message::kBatchOutputClash:
      return "'{}' and '{}' would write the same layers in the output folder";

    case Message::kBatchInputFolderUnread:
      return "フォルダ {} の中を読めません: {}";
    case Message::kBatchSummaryFailed:
      return "{} 件: {} 件変換、{} 件エラー ({})";
    case Message::kBatchInterrupted:
      return "中断しました: {} 件中 {} 件変換 ({})";
    case Message::kBatchNoneConverted:
      return "なし";
    case Message::kBatchProgress:
      return "{} / {} 件";

    case Message::kTableDamaged:
      return "{} は dBASE の表として壊れています";
    case Message::kNoTableRecord:
      return "{} に {} 番目の行がありません";
    case Message::kOutsideJapan:
      return "地物の中心 (北緯 {} 度、東経 {} 度): 地物が日本の範囲の外に出ています: 座標系の系 "
             "({} 系) が違うかもしれません";

    case Message::kZoneOption:
      return "ZONE は 1 から 19 の系の番号です: '{}' ではありません";
    case Message::kDatumOption:
      return "DATUM は JGD2011、JGD2000 か TOKYO です: '{}' ではありません";
    case Message::kSrsOption:
      return "SRS は EPSG:CODE の形です: '{}' ではありません";
    // Unlike kEncodingValue this list has RAW, and its names are in capitals.
    case Message::kEncodingOption:
      return "ENCODING は AUTO、SHIFT_JIS、UTF-8、EUC-JP か RAW です: '{}' ではありません";
    case Message::kZoneOptionWithSrs:
      return "ZONE と SRS は同時に指定できません";
    case Message::kDatumOptionWithoutZone:
      return "DATUM には ZONE が必要です";
    case Message::kSidecarNotPlane:
      return "{} は平面直角座標の座標系として読めないので使いません";
    case Message::kChangedSinceOpened:
      return "{} は開いた後に変更されました: 開き直してください";
    case Message::kUnknownFailure:
      return "原因の分からない失敗です";
  }
  // Reached only by a value that is not one of the cases above.
  return "?";
}

}  // namespace

// Fills the places strictly in order, so a reworded text must keep its values in the order the
// callers pass them. "{} 行目: " with 12 gives "12 行目: ". Too few values leave a place empty, and
// surplus ones are dropped; neither fails.
std::string MessageText(Message message, std::initializer_list<MessageValue> values) {
  const std::string_view text = TextOf(message);
  std::string filled;
  const MessageValue* value = values.begin();
  size_t from = 0;
  // Searches the fixed text only, so a file name that itself holds {} is copied as it is and takes
  // no value.
  for (size_t slot; (slot = text.find("{}", from)) != std::string_view::npos; from = slot + 2) {
    filled.append(text.substr(from, slot - from));
    if (value != values.end()) filled += (value++)->text;
  }
  // What follows the last place, or the whole text when it has none; `from` is at most the text's
  // length, so substr cannot throw.
  filled.append(text.substr(from));
  return filled;
}

}  // namespace vastrel
