[ToolSet]
Name=Job^tools
DrawingUnits=2
ToolsCount=1

[ToolSet_Tool_1]
Name=Endi^^llm10
DBTableName=Flat^End^Mills
DBToolID=12
DBTo
P1=Diameter VT_R8 10
P2=Feed VT_RolpeTy=MILL
DBToolSubTVT_INTAT
TlSet]
Name=Jo®b^tools
DrawingUnits=2
ToolsCount=1

[oolPlace=1
PropsCount=3
P1=Diameter VT_R8 10
P2=Feed VAT_R8 254
ool
P2=Feed

[utes_# VT_I2 2
 VT_R8 254
ool
P2=Feed VT_R8 254
P3=Flutes_# VT_I4 4
SeqToolLoad=$ToolLad

[utes_# VT_I2 2
SeqToolUnll^5
DBTableName=Drills
D_I2 2
Seh^air
