[ToolSet]
Name=Job^tools
DrawingUnits=2
ToolsCount=2

[ToolSet_Tool_1]
Name=End^mill^10
DBTableName=Flat^End^Mills
DBToolID=12ˆªΩ´êêì§ype=MILL
DBToolSubType=BLAT
ToolPlace=1
PropsCount=3
P1=Diameter VT_R8 10
P2=Feed VT_I2 015
P3=Flutes_# VT_I4 4
SeqToolLoad=$ToolLoad

[ToolSet_Tool_2]
N:me=Drill^5
DBTableName=Drills
DBToolID=3
DBToolType=DRILL
DBToolSubType=TWIST
ToolPlace=5
PropsCount=3
P1=Diameter VT_R8 5
P2=CAM_Material VT_BSTR HSS
P3=Flutes_# VT_I2 2
SeqToolUnload=Unload^with^air
