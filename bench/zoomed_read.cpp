// bench_zoomed_read DATASET: the reading of a map zoomed in on a large
// layer set, as a GIS redraws it on every pan: DATASET is opened once
// (untimed), then each of its layers is read through a spatial filter of a
// hundredth of its extent's width and height, at 25 places across the
// extent. Prints the seconds the reads took and, on standard error, how many
// features they gave.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_zoomed_read DATASET\n");
    return 2;
  }
  GDALAllRegister();
  GDALDatasetUniquePtr dataset(GDALDataset::Open(argv[1], GDAL_OF_VECTOR | GDAL_OF_READONLY));
  if (!dataset) return 1;
  constexpr int kSteps = 5;
  long features = 0;
  const auto start = std::chrono::steady_clock::now();
  for (OGRLayer* layer : dataset->GetLayers()) {
    OGREnvelope extent;
    if (layer->GetExtent(&extent, TRUE) != OGRERR_NONE) continue;
    const double width = (extent.MaxX - extent.MinX) / 100;
    const double height = (extent.MaxY - extent.MinY) / 100;
    for (int i = 0; i < kSteps; ++i) {
      for (int j = 0; j < kSteps; ++j) {
        const double x = extent.MinX + (extent.MaxX - extent.MinX) * (i + 0.5) / kSteps;
        const double y = extent.MinY + (extent.MaxY - extent.MinY) * (j + 0.5) / kSteps;
        layer->SetSpatialFilterRect(x, y, x + width, y + height);
        layer->ResetReading();
        while (OGRFeatureUniquePtr feature{layer->GetNextFeature()}) ++features;
      }
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", took.count());
  std::fprintf(stderr, "%ld features\n", features);
  return 0;
}
