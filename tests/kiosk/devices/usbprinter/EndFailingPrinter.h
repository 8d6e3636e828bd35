#pragma once

#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>

#include <climits>

// A print engine that takes every page of a 200 dpi, 80 mm roll and then
// refuses to end the document, as a print system does that cannot take the
// job.
class EndFailingEngine : public QPaintEngine, public QPrintEngine
{
public:
    static constexpr int DotsPerInch = 200;
    static constexpr int WidthDots = 630;
    static constexpr int HeightDots = 3000;

    EndFailingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }

    // The paint side.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return false; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawTextItem(const QPointF &, const QTextItem &) override { }
    Type type() const override { return QPaintEngine::User; }

    // The print side.
    void setProperty(PrintEnginePropertyKey, const QVariant &) override { }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        return key == PPK_Resolution ? QVariant(DotsPerInch) : QVariant();
    }
    bool newPage() override { return true; }
    bool abort() override { return true; }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return WidthDots;
        case QPaintDevice::PdmHeight:
            return HeightDots;
        case QPaintDevice::PdmWidthMM:
            return WidthDots * 254 / (DotsPerInch * 10);
        case QPaintDevice::PdmHeightMM:
            return HeightDots * 254 / (DotsPerInch * 10);
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return DotsPerInch;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            break;
        }
        return 0;
    }
};

// The engine lives in a base constructed before the printer and destroyed
// after it.
struct EndFailingEngineHolder
{
    EndFailingEngine engine;
};

class EndFailingPrinter : private EndFailingEngineHolder, public QPrinter
{
public:
    EndFailingPrinter() { setEngines(&engine, &engine); }
};
