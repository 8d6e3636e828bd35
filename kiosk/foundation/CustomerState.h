#pragma once

#include <QtGlobal>

// The numbers of the customer state machine, by name. The numbers are the
// machine's own: screens are labelled by them (frmBScreen::FlashLName), logs
// and the journal print them, and supervisors know them. 1 to 107 show a
// screen of their own; from 1001 up they are hand-overs and time-outs
// without one. Where a screen comes in two, the second is for a kiosk whose
// receipt printer is not working. They live here, below the engine, because
// the supervisor's menus send the engine a state too.
enum class CustomerState : qint32 {
    // Before the first state: the engine start shows the start-up screen.
    Initial = 0,

    // ---- Idle, welcome and card stage ----
    WelcomeWithCardReader = 1,
    WelcomeNoCardReader = 2,
    CardAccepted = 3, // the customer takes the card back
    LanguageChoice = 5,
    CardUnreadable = 39,
    CardJammedAfterReadError = 40,
    CardJammedAfterReadErrorNoPrinter = 41,
    CardNotSupported = 42,
    // No handler enters these two; their screens and rows stay.
    CardJammedAfterNotSupported = 43,
    CardJammedAfterNotSupportedNoPrinter = 44,
    CardExpired = 45,
    CardExpiredNoPrinter = 46,
    CardJammedAfterExpiry = 47,
    CardJammedAfterExpiryNoPrinter = 48,
    CardJammedAfterAccepted = 49,
    CardJammedAfterAcceptedNoPrinter = 50,
    // "Please take your card and any cheques returned to you."
    TakeCardAndCheques = 52,
    CardRetained = 55,
    CardRetainedNoPrinter = 56,
    ReturnToIdle = 1001,
    Advertisements = 1002,
    CardNotTaken = 1007,
    SupervisorCard = 1100,

    // ---- Deposit entry ----
    Authorisation = 4, // please wait
    AccountNumberEntry = 6,
    AccountNoAccess = 7,
    AccountInvalid = 8,
    AmountEntry = 9,
    ReferenceEntry = 10,
    DepositCardAccountChoice = 12,
    CreditCardAccountChoice = 13,
    // The reference again, after the account's rule refused it.
    ReferenceRefused = 22,
    NextBusinessDateNotice = 23,
    NoReceiptNotice = 24,
    CustomerTimeout = 54, // the customer did not answer
    AddReferencePrompt = 71,
    NextBusinessDateDuringAuthorisation = 87,
    PaymentChoice = 101,
    CardNumberEntry = 102, // credit card or customer number
    CardNumberNoAccess = 103,
    CardNumberInvalid = 104,
    ThirdInvalidNumber = 105,
    ThirdInvalidNumberNoPrinter = 107,
    AccountChoiceDecision = 1003,
    ReferenceNotGiven = 1010,
    NextBusinessDateNotAnswered = 1021,
    DepositReplyLost = 1022, // no reply in 90 s
    ScannerSilent = 1023, // after the deposit was opened
    // Waiting for the card host's answer to a re-entered amount.
    ReenteredAmountReply = 1050,
    DepositRequestAgain = 1051, // with a new audit number

    // ---- Cheque stage ----
    ReenteredAmount = 11,
    PlaceCheques = 25,
    ChequeBeingRead = 26,
    ChequeReturned = 27,
    ChequeAccepted = 28,
    RetryAfterBatch = 29, // further cheques may be inserted
    RetryAfterLaterBatch = 30,
    NoChequeAccepted = 57,
    DocumentEjectedDown = 58,
    ChequeFault = 59, // a jam or a scanner failure
    ChequeFaultNoPrinter = 60,
    ReenteredAmountNotGiven = 61,
    ReenteredAmountNotGivenNoPrinter = 62,
    ReturnedChequesNotTaken = 63,
    ReturnedChequesNotTakenNoPrinter = 64,
    ChequesNotReinserted = 65,
    ChequesNotReinsertedNoPrinter = 66,
    RemoveCheques = 68,
    RetryOrFinish = 69,
    ChequesNotReinsertedTimeout = 1011,
    ReinsertScreenTimeout = 1012, // 65 or 66 not answered
    ReenteredAmountTimeout = 1013,
    RetryNotTaken = 1014,
    ReturnedChequesTimeout = 1016,
    ChequesNotInserted = 1017,

    // ---- Closing ----
    PrintChoice = 32,
    PrintChoiceNoPrinter = 34,
    ReceiptPrinting = 35,
    NoReceipt = 36,
    TransactionCancelled = 37,
    TransactionEnd = 38, // thank you
    FurtherTransactionOffer = 70,
    // The card host rejected the deposit: one screen per reject group.
    HostRejectProblem = 80,
    HostRejectCardFeeOverdue = 81,
    HostRejectHotCard = 82,
    HostRejectExpiredCard = 83,
    HostRejectIrregularAccount = 84,
    HostRejectIrregularCard = 85,
    HostRejectOverLimit = 86, // also an amount above the limit
    PrintChoiceDecision = 1005,
    PrintChoiceNotAnswered = 1006, // or a fault screen
    FaultScreenCancelled = 1008,
    HostRejectClosed = 1009,
    FaultScreenNotAnswered = 1015,
    ReceiptTaken = 1018, // or no receipt
    JamOrFailureChoice = 1019,
    FurtherTransactionNotAnswered = 1020,

    // ---- Faults ----
    OutOfOrder = 51,
    OutOfService = 53,
    ScheduledShutdown = 98,
    OutOfServiceCardHostFailed = 99, // after a start fault
    OutOfServiceStartFault = 100,
    ScannerJamAtStart = 1101, // the paper path is being flushed
    ScannerJamNotCleared = 1102, // 10 s after the flush
};

// The state's number, as screens, logs, the journal and supervisors know it.
constexpr qint32 stateNumber(CustomerState st)
{
    return static_cast<qint32>(st);
}
