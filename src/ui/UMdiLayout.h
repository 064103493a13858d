#pragma once
// The main window's "Window" commands that lay out its MDI children: Tile Horizontally stacks the
// open windows one above the other, each as wide as the area; Tile Vertically sets them side by
// side, each as tall as the area; Arrange lines the minimised windows up along the area's bottom
// edge. Tiling leaves minimised windows where they are, as the icons they are.
class QMdiArea;

void TileHorizontally(QMdiArea &area);
void TileVertically(QMdiArea &area);
void ArrangeMinimized(QMdiArea &area);
